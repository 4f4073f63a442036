package com.stuntline.bridge;

import java.lang.reflect.Constructor;
import java.lang.reflect.Executable;
import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;

/**
 * What the native side of the bridge asks of Java reflection: a class loader over jar files, the
 * overload of a method that fits the kinds of the given arguments, a static field, and the text of an
 * exception. The answers are cached on the native side, so none of this is on the path of a call.
 */
public final class Reflection {
    private Reflection() {}

    /** A loader of its own over the jar files, in order, above the application's loader. */
    public static ClassLoader loaderFor(String[] jars) throws MalformedURLException {
        URL[] urls = new URL[jars.length];
        for (int i = 0; i < jars.length; i++) urls[i] = Paths.get(jars[i]).toUri().toURL();
        return new URLClassLoader(urls, Reflection.class.getClassLoader());
    }

    /**
     * The public method {@code name} (or the constructor, for "<init>") that best fits the arguments.
     * {@code kinds} has one letter an argument: Z boolean, I int, J long, F float, D double, S String,
     * N null, O an object of {@code classes[i]}, P a proxy of the interface {@code classes[i]}.
     * Gives {member, codes}: codes is the return type's letter (V for none or a constructor), then one
     * letter a parameter (Z B C S I J F D, or L for a reference), then 's' when the method is static.
     * Throws NoSuchMethodException with the message the bridge reports.
     */
    public static Object[] resolve(Class<?> cls, String name, String kinds, Class<?>[] classes)
            throws NoSuchMethodException {
        Executable[] candidates = name.equals("<init>") ? cls.getConstructors() : cls.getMethods();
        Executable best = null;
        Executable named = null;
        int bestCost = Integer.MAX_VALUE;
        for (Executable e : candidates) {
            if (!(e instanceof Constructor) && !e.getName().equals(name)) continue;
            if (named == null) named = e;
            Class<?>[] params = e.getParameterTypes();
            if (params.length != kinds.length()) continue;
            int cost = 0;
            for (int i = 0; i < params.length && cost >= 0; i++) {
                int c = cost(params[i], kinds.charAt(i), classes[i]);
                cost = c < 0 ? -1 : cost + c;
            }
            if (cost >= 0 && cost < bestCost) {
                best = e;
                bestCost = cost;
            }
        }
        if (best == null) {
            if (named == null) {
                throw new NoSuchMethodException(
                        name.equals("<init>") ? "the class has no public constructor" : "no such method");
            }
            throw new NoSuchMethodException("wrong arguments: takes " + spelling(named.getParameterTypes()));
        }
        StringBuilder codes = new StringBuilder();
        codes.append(best instanceof java.lang.reflect.Method
                ? letter(((java.lang.reflect.Method) best).getReturnType()) : 'V');
        for (Class<?> p : best.getParameterTypes()) codes.append(letter(p));
        if (Modifier.isStatic(best.getModifiers())) codes.append('s');
        return new Object[] {best, codes.toString()};
    }

    /** The public static field {@code name}: {field, its type's letter}. */
    public static Object[] staticField(Class<?> cls, String name) throws NoSuchFieldException {
        Field f;
        try {
            f = cls.getField(name);
        } catch (NoSuchFieldException e) {
            throw new NoSuchFieldException("no such static field");
        }
        if (!Modifier.isStatic(f.getModifiers())) throw new NoSuchFieldException("the field is not static");
        return new Object[] {f, String.valueOf(letter(f.getType()))};
    }

    /** "java.lang.IllegalStateException: message", or the class name alone without a message. */
    public static String describe(Throwable t) {
        String message = t.getMessage();
        return message == null ? t.getClass().getName() : t.getClass().getName() + ": " + message;
    }

    // How far an argument of a kind is from a parameter type: -1 when it does not fit, 0 exactly,
    // more for widening, boxing or a supertype.
    private static int cost(Class<?> param, char kind, Class<?> argClass) {
        switch (kind) {
            case 'Z': return param == boolean.class ? 0 : boxed(param, Boolean.class);
            case 'I':
                if (param == int.class) return 0;
                if (param == long.class || param == float.class || param == double.class) return 1;
                return boxed(param, Integer.class);
            case 'J':
                if (param == long.class) return 0;
                if (param == float.class || param == double.class) return 1;
                return boxed(param, Long.class);
            case 'F':
                if (param == float.class) return 0;
                if (param == double.class) return 1;
                return boxed(param, Float.class);
            case 'D': return param == double.class ? 0 : boxed(param, Double.class);
            case 'S': return param == String.class ? 0 : param.isAssignableFrom(String.class) ? 3 : -1;
            case 'N': return param.isPrimitive() ? -1 : 1;
            default:
                if (param.isPrimitive()) return -1;
                if (param == argClass) return 0;
                return param.isAssignableFrom(argClass) ? 1 : -1;
        }
    }

    private static int boxed(Class<?> param, Class<?> box) {
        if (param.isPrimitive()) return -1;
        return param == box ? 2 : param.isAssignableFrom(box) ? 3 : -1;
    }

    private static char letter(Class<?> type) {
        if (type == void.class) return 'V';
        if (type == boolean.class) return 'Z';
        if (type == byte.class) return 'B';
        if (type == char.class) return 'C';
        if (type == short.class) return 'S';
        if (type == int.class) return 'I';
        if (type == long.class) return 'J';
        if (type == float.class) return 'F';
        if (type == double.class) return 'D';
        return 'L';
    }

    private static String spelling(Class<?>[] params) {
        StringBuilder s = new StringBuilder("(");
        for (int i = 0; i < params.length; i++) {
            if (i > 0) s.append(", ");
            s.append(params[i].getSimpleName());
        }
        return s.append(")").toString();
    }
}
