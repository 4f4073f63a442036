package com.service.adapter.applovin;

import com.stuntline.fake.FakeAdapter;

/** The fake in place of the library's class of this name. */
public final class AppLovinAdapter extends FakeAdapter {
    public AppLovinAdapter() {
        super("AppLovin");
    }
}
