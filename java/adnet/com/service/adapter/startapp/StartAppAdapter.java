package com.service.adapter.startapp;

import com.stuntline.adnet.Network;
import com.stuntline.adnet.NetworkAdapter;

/** The StartApp network. */
public final class StartAppAdapter extends NetworkAdapter {
    public StartAppAdapter() {
        super(Network.StartApp);
    }
}
