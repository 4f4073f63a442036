package com.service.sdk.ad.callbacks.show;

/** Answers a direct show of one adapter. */
public interface AdShowMediatorCallback {
    void onDisplayed();

    void onClicked();

    void onClosed();

    void onDisplayFailed(String message);

    void onReward();
}
