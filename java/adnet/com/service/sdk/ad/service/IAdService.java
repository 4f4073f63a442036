package com.service.sdk.ad.service;

import com.service.sdk.ad.common.AdRotationType;

/** A mediation service: it collects adapters, then loads and shows adverts through them. */
public interface IAdService {
    /** Answers one load: exactly one of the two, once (a misbehaving network may answer again). */
    interface LoadAdListener {
        void onLoaded();

        void onLoadFailed(String message);
    }

    /** Answers one show: onDisplayed once the advert is on screen, or onDisplayFailed. */
    interface ShowAdListener {
        void onDisplayed();

        void onClicked();

        void onClosed();

        void onDisplayFailed(String message);

        void onReward();
    }

    void collectAdapter(Object adapter);

    void init(Object activity);

    void requestConsent();

    void setStrategy(AdRotationType rotation);

    void load(LoadAdListener listener);

    void show(ShowAdListener listener);
}
