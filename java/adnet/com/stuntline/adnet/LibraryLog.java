package com.stuntline.adnet;

/** Where the library writes what went wrong on its threads (the game's log). */
public interface LibraryLog {
    void error(String line);
}
