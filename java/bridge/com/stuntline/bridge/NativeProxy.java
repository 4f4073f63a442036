package com.stuntline.bridge;

import java.lang.ref.Cleaner;
import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * Implements a Java interface by a C++ object of the bridge: the handler's {@code invoke} is native and
 * reaches that object with the method's name and arguments, on whatever thread calls. The C++ object
 * lives while the Java proxy does and is released when the proxy is collected. The methods of Object
 * are answered natively too, by identity.
 */
public final class NativeProxy implements InvocationHandler {
    private static final Cleaner CLEANER = Cleaner.create();

    private final long handle;  // read by the native side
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
    public native Object invoke(Object proxy, Method method, Object[] args);

    private static native void release(long handle);
}
