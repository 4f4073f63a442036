package com.stuntline.probe;

/** A listener the tests implement in C++. */
public interface Listener {
    void onLoaded();

    void onLoadFailed(String message);
}
