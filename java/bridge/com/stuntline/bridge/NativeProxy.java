package com.stuntline.bridge;

import java.lang.ref.Cleaner;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Implements a Java interface by a C++ object of the bridge. Every interface method goes to the native
 * {@code call} with the method's name; the C++ object lives while the Java proxy does and is released
 * when the proxy is collected. The methods of Object are answered here, by identity.
 */
public final class NativeProxy implements InvocationHandler {
    private static final Cleaner CLEANER = Cleaner.create();
    private static final Object[] NO_ARGS = new Object[0];

    private final long handle;
    private final String interfaceName;

    private NativeProxy(long handle, String interfaceName) {
        this.handle = handle;
        this.interfaceName = interfaceName;
    }

    /** A proxy of {@code iface} whose calls reach the native object {@code handle}, which it then owns. */
    public static Object create(Class<?> iface, long handle) {
        NativeProxy handler = new NativeProxy(handle, iface.getName());
        Object proxy;
        try {
            proxy = Proxy.newProxyInstance(iface.getClassLoader(), new Class<?>[] {iface}, handler);
        } catch (RuntimeException | Error e) {
            release(handle);
            throw e;
        }
        CLEANER.register(proxy, () -> release(handle));
        return proxy;
    }

    @Override
    public Object invoke(Object proxy, Method method, Object[] args) {
        if (method.getDeclaringClass() == Object.class) {
            switch (method.getName()) {
                case "equals":
                    return proxy == args[0];
                case "hashCode":
                    return System.identityHashCode(proxy);
                default:
                    return "proxy of " + interfaceName + "@" + Integer.toHexString(System.identityHashCode(proxy));
            }
        }
        return call(handle, method.getName(), args == null ? NO_ARGS : args);
    }

    private static native Object call(long handle, String method, Object[] args);

    private static native void release(long handle);
}
