package com.stuntline.adnet;

/**
 * How a shown advert reaches the screen: the host (the game's window, or a clock headless) gets each
 * advert and reports back through the presentation: on screen, clicked, closed.
 */
public interface Presenter {
    void present(String network, String kind, boolean personalised, Presentation presentation);
}
