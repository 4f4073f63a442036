package com.stuntline.adnet;

import com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback;
import com.service.sdk.ad.callbacks.show.AdShowMediatorCallback;
import com.service.sdk.ad.service.IAdService;
import java.util.function.Consumer;

/** The four listener interfaces behind one way of calling a method by name. */
final class Listeners {
    private Listeners() {}

    static Request.Listener of(IAdService.LoadAdListener l) {
        return load(l::onLoaded, l::onLoadFailed);
    }

    static Request.Listener of(AdLoadMediatorCallback l) {
        return load(l::onLoaded, l::onLoadFailed);
    }

    static Request.Listener of(IAdService.ShowAdListener l) {
        return show(l::onDisplayed, l::onDisplayFailed, l::onClicked, l::onReward, l::onClosed);
    }

    static Request.Listener of(AdShowMediatorCallback l) {
        return show(l::onDisplayed, l::onDisplayFailed, l::onClicked, l::onReward, l::onClosed);
    }

    private static Request.Listener load(Runnable loaded, Consumer<String> failed) {
        return (method, message) -> {
            if (method.equals("onLoaded")) loaded.run();
            else if (method.equals("onLoadFailed")) failed.accept(message);
        };
    }

    private static Request.Listener show(Runnable displayed, Consumer<String> failed, Runnable clicked,
                                         Runnable reward, Runnable closed) {
        return (method, message) -> {
            switch (method) {
                case "onDisplayed": displayed.run(); break;
                case "onDisplayFailed": failed.accept(message); break;
                case "onClicked": clicked.run(); break;
                case "onReward": reward.run(); break;
                case "onClosed": closed.run(); break;
                default: break;
            }
        };
    }
}
