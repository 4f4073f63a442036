package com.stuntline.adnet;

/** The simulated advert networks, by the names of the configuration file. */
public enum Network {
    AppLovin,
    IronSource,
    StartApp
}
