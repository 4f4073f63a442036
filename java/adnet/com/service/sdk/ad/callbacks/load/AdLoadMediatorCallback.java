package com.service.sdk.ad.callbacks.load;

/** Answers a direct load of one adapter. */
public interface AdLoadMediatorCallback {
    void onLoaded();

    void onLoadFailed(String message);
}
