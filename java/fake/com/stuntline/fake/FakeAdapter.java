package com.stuntline.fake;

import com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback;
import com.service.sdk.ad.callbacks.show.AdShowMediatorCallback;

/** An adapter of the fake library: it only records. */
public abstract class FakeAdapter {
    private final String who;

    protected FakeAdapter(String who) {
        this.who = who;
    }

    public void init(Object activity, String credential, String adUnit) {
        FakeState.STATE.handle(who, "init", null);
    }

    public void load(AdLoadMediatorCallback listener) {
        FakeState.STATE.handle(who, "load", listener);
    }

    public void show(AdShowMediatorCallback listener) {
        FakeState.STATE.handle(who, "show", listener);
    }
}
