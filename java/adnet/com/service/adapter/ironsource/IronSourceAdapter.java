package com.service.adapter.ironsource;

import com.stuntline.adnet.Network;
import com.stuntline.adnet.NetworkAdapter;

/** The IronSource network. */
public final class IronSourceAdapter extends NetworkAdapter {
    public IronSourceAdapter() {
        super(Network.IronSource);
    }
}
