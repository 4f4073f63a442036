package com.stuntline.adnet;

/** How the library misbehaves on a kind of request, for tests and the headless driver. */
public enum Fault {
    /** Answer normally. */
    NONE("none"),
    /** Answer synchronously, before "load" or "show" returns (no latency). */
    INSIDE_CALL("inside_call"),
    /** Answer, then at once answer again with the opposite result. */
    TWICE("twice"),
    /** Accept the request and never answer it. */
    NEVER("never"),
    /** Answer with a failure. */
    FAIL("fail"),
    /** The call itself throws. */
    THROW("throw");

    private final String label;

    Fault(String label) {
        this.label = label;
    }

    /** The fault of a configuration name ("none", "inside_call", "twice", "never", "fail", "throw"). */
    public static Fault named(String name) {
        for (Fault f : values()) {
            if (f.label.equals(name)) return f;
        }
        throw new IllegalArgumentException("no such fault: " + name);
    }
}
