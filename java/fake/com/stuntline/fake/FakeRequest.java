package com.stuntline.fake;

/** One load or show the fake took, with its listener. */
public final class FakeRequest {
    final String target;
    final Object listener;
    final long listenerId;

    FakeRequest(String target, Object listener, long listenerId) {
        this.target = target;
        this.listener = listener;
        this.listenerId = listenerId;
    }

    public String target() {
        return target;
    }

    public long listenerId() {
        return listenerId;
    }
}
