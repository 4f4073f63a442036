package com.stuntline.adnet;

/** The two kinds of advert. */
public enum AdKind {
    Interstitial,
    Rewarded;

    /** "interstitial", "rewarded". */
    public String label() {
        return this == Interstitial ? "interstitial" : "rewarded";
    }
}
