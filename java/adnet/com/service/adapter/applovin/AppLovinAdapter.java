package com.service.adapter.applovin;

import com.stuntline.adnet.Network;
import com.stuntline.adnet.NetworkAdapter;

/** The AppLovin network. */
public final class AppLovinAdapter extends NetworkAdapter {
    public AppLovinAdapter() {
        super(Network.AppLovin);
    }
}
