package com.service.adapter.startapp;

import com.stuntline.fake.FakeAdapter;

/** The fake in place of the library's class of this name. */
public final class StartAppAdapter extends FakeAdapter {
    public StartAppAdapter() {
        super("StartApp");
    }
}
