package com.service.adapter.ironsource;

import com.stuntline.fake.FakeAdapter;

/** The fake in place of the library's class of this name. */
public final class IronSourceAdapter extends FakeAdapter {
    public IronSourceAdapter() {
        super("IronSource");
    }
}
