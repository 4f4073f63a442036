package com.stuntline.adnet;

import java.util.EnumMap;

/** The library's settings, as the host read them from the configuration file. */
final class Config {
    static final class NetworkSettings {
        double fillRate = 0.9;
        long latencyMicros = 250_000;
    }

    int workerThreads = 2;
    boolean answerOnCaller = false;
    long consentMicros = 100_000;
    long displayMicros = 3_000_000;
    Long seed = null;
    final EnumMap<Network, NetworkSettings> networks = new EnumMap<>(Network.class);
    final Fault[] interstitial = {Fault.NONE, Fault.NONE};  // load, show
    final Fault[] rewarded = {Fault.NONE, Fault.NONE};
    final Fault[] adapter = {Fault.NONE, Fault.NONE};

    Config() {
        for (Network n : Network.values()) networks.put(n, new NetworkSettings());
    }

    Fault[] serviceFaults(AdKind kind) {
        return kind == AdKind.Interstitial ? interstitial : rewarded;
    }
}
