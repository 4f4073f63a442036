package com.stuntline.probe;

import java.util.ArrayList;
import java.util.List;

/** A class whose methods exercise the bridge: overloads, every kind of value, exceptions, threads. */
public class Probe {
    public static final int LIMIT = 7;
    public static final long BIG = 1L << 40;
    public static final String NAME = "probe \u00e9\u20ac\ud83d\ude97";
    public static Object NOTHING = null;
    // One of each primitive kind the bridge reads.
    public static final boolean FLAG = true;
    public static final byte SMALL = -3;
    public static final char LETTER = '\u00e9';
    public static final short MIDDLE = -300;
    public static final float RATIO = 0.5f;
    public static final double HALF = 0.25;
    public static final Probe SHARED = new Probe("shared");
    public int instanceField = 3;

    private final String label;
    private final List<Listener> kept = new ArrayList<>();

    public Probe() {
        this("plain");
    }

    public Probe(String label) {
        this.label = label;
    }

    public String label() {
        return label;
    }

    // Overloads: the bridge chooses by the kinds of the arguments.
    public String which(int i) { return "int " + i; }
    public String which(long l) { return "long " + l; }
    public String which(double d) { return "double " + d; }
    public String which(String s) { return "String " + s; }
    public String which(Object o) { return "Object " + o; }
    public String which(boolean b) { return "boolean " + b; }
    public String which(Listener l) { return "Listener"; }

    public long widen(long l) { return l; }
    public double widenToDouble(double d) { return d; }
    public float half(float f) { return f / 2; }
    public boolean not(boolean b) { return !b; }
    public Object echo(Object o) { return o; }
    public byte asByte(int i) { return (byte) i; }
    public char asChar(int i) { return (char) i; }
    public short asShort(int i) { return (short) i; }
    public static boolean isOdd(int i) { return i % 2 != 0; }
    public static double quarter(double d) { return d / 4; }
    /** Each kind of box in turn, as an Object. */
    public Object boxed(int kind) {
        switch (kind) {
            case 0: return Boolean.TRUE;
            case 1: return Byte.valueOf((byte) -3);
            case 2: return Character.valueOf('\u00e9');
            case 3: return Short.valueOf((short) -300);
            case 4: return Integer.valueOf(7);
            case 5: return Long.valueOf(1L << 40);
            case 6: return Float.valueOf(0.5f);
            default: return Double.valueOf(0.25);
        }
    }
    public String concat(String a, String b) { return a == null || b == null ? null : a + b; }
    public Probe self() { return this; }
    public static int twice(int i) { return 2 * i; }

    public void fail() {
        throw new IllegalStateException("not ready");
    }

    public void failWithoutMessage() {
        throw new UnsupportedOperationException();
    }

    /** Calls the listener inside the call. */
    public void answerNow(Listener l, boolean ok) {
        if (ok) l.onLoaded(); else l.onLoadFailed("no fill");
    }

    /** Calls the listener from a Java thread of its own, and waits for it. */
    public void answerOnThread(Listener l, boolean ok) throws InterruptedException {
        Thread t = new Thread(() -> answerNow(l, ok), "probe-thread");
        t.start();
        t.join();
    }

    /** Calls the listener and gives back what its exception said. */
    public String answerAndCatch(Listener l) {
        try {
            l.onLoaded();
            return "no exception";
        } catch (RuntimeException e) {
            return e.getClass().getName() + ": " + e.getMessage();
        }
    }

    /** Keeps the listener, as a library keeps one for a later answer. */
    public void keep(Listener l) {
        kept.add(l);
    }

    /** How many distinct objects are kept. */
    public int keptDistinct() {
        return (int) kept.stream().map(System::identityHashCode).distinct().count();
    }

    public void answerKept() {
        for (Listener l : kept) l.onLoaded();
        kept.clear();
    }

    public String describe(Listener l) {
        return l.toString().startsWith("proxy of com.stuntline.probe.Listener") ? "proxy" : l.toString();
    }

    /** Threads the bridge attached that are still alive. */
    public static int nativeThreads() {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet()) {
            if (t.getName().equals("stuntline-native")) n++;
        }
        return n;
    }

    public static void collect() {
        System.gc();
        System.runFinalization();
    }
}
