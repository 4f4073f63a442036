package com.stuntline.fake;

import com.service.sdk.ad.common.AdRotationType;
import com.service.sdk.ad.service.IAdService;

/** A service of the fake library: it only records. */
public abstract class FakeService implements IAdService {
    private final String who;

    protected FakeService(String who) {
        this.who = who;
    }

    @Override
    public void collectAdapter(Object adapter) {
        FakeState.STATE.handle(who, "collectAdapter", null);
    }

    @Override
    public void init(Object activity) {
        FakeState.STATE.handle(who, "init", null);
    }

    @Override
    public void requestConsent() {
        FakeState.STATE.handle(who, "requestConsent", null);
    }

    @Override
    public void setStrategy(AdRotationType rotation) {
        FakeState.STATE.handle(who, "setStrategy", null);
    }

    @Override
    public void load(LoadAdListener listener) {
        FakeState.STATE.handle(who, "load", listener);
    }

    @Override
    public void show(ShowAdListener listener) {
        FakeState.STATE.handle(who, "show", listener);
    }
}
