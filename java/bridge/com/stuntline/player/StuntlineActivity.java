package com.stuntline.player;

/** The desktop's stand-in of the game's activity: it has no behaviour, it only has to be an object. */
public final class StuntlineActivity {
    @Override
    public String toString() {
        return "StuntlineActivity";
    }
}
