package com.stuntline.adnet;

import com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback;
import com.service.sdk.ad.callbacks.show.AdShowMediatorCallback;
import com.service.sdk.ad.service.IAdService;

/** The four listener interfaces behind one way of calling a method by name. */
final class Listeners {
    private Listeners() {}

    static Request.Listener of(IAdService.LoadAdListener l) {
        return (method, message) -> {
            if (method.equals("onLoaded")) l.onLoaded();
            else if (method.equals("onLoadFailed")) l.onLoadFailed(message);
        };
    }

    static Request.Listener of(AdLoadMediatorCallback l) {
        return (method, message) -> {
            if (method.equals("onLoaded")) l.onLoaded();
            else if (method.equals("onLoadFailed")) l.onLoadFailed(message);
        };
    }

    static Request.Listener of(IAdService.ShowAdListener l) {
        return (method, message) -> {
            switch (method) {
                case "onDisplayed": l.onDisplayed(); break;
                case "onDisplayFailed": l.onDisplayFailed(message); break;
                case "onClicked": l.onClicked(); break;
                case "onReward": l.onReward(); break;
                case "onClosed": l.onClosed(); break;
                default: break;
            }
        };
    }

    static Request.Listener of(AdShowMediatorCallback l) {
        return (method, message) -> {
            switch (method) {
                case "onDisplayed": l.onDisplayed(); break;
                case "onDisplayFailed": l.onDisplayFailed(message); break;
                case "onClicked": l.onClicked(); break;
                case "onReward": l.onReward(); break;
                case "onClosed": l.onClosed(); break;
                default: break;
            }
        };
    }
}
