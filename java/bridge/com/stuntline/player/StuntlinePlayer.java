package com.stuntline.player;

/**
 * The engine's player class as the advert library sees it: {@code currentActivity} is the activity
 * the networks are initialised with. On a device the engine's own player class sets it; on the
 * desktop this one holds a stand-in activity.
 */
public final class StuntlinePlayer {
    public static volatile Object currentActivity = new StuntlineActivity();

    private StuntlinePlayer() {}
}
