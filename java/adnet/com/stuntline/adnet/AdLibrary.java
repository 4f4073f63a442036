package com.stuntline.adnet;

/**
 * The host's handle of the library: it takes the settings (the game reads them from
 * assets/config/adnet.json), the presenter and the log, then starts the library, whose service and
 * adapter objects are then made by class name with no arguments. One library runs per class loader;
 * shutting it down joins its threads, and later calls on its objects throw.
 */
public final class AdLibrary {
    private static volatile Core running;

    private final Config config = new Config();
    private Core core;

    public AdLibrary() {}

    public void setWorkerThreads(int count) {
        if (count < 1 || count > 16) throw new IllegalArgumentException("worker threads must be 1 to 16");
        config.workerThreads = count;
    }

    /** True: answers come on the calling thread, inside its call (headless runs). */
    public void setAnswerOnCaller(boolean onCaller) {
        config.answerOnCaller = onCaller;
    }

    public void setConsentMicros(long micros) {
        config.consentMicros = micros;
    }

    public void setDisplayMicros(long micros) {
        config.displayMicros = micros;
    }

    public void setSeed(long seed) {
        config.seed = seed;
    }

    public void setNetwork(String network, double fillRate, long latencyMicros) {
        Config.NetworkSettings n = config.networks.get(Network.valueOf(network));
        n.fillRate = fillRate;
        n.latencyMicros = latencyMicros;
    }

    /** {@code kind}: "interstitial", "rewarded" or "adapter"; the faults by their configuration names. */
    public void setFaults(String kind, String load, String show) {
        Fault[] faults;
        switch (kind) {
            case "interstitial": faults = config.interstitial; break;
            case "rewarded": faults = config.rewarded; break;
            case "adapter": faults = config.adapter; break;
            default: throw new IllegalArgumentException("no such kind of request: " + kind);
        }
        faults[0] = Fault.named(load);
        faults[1] = Fault.named(show);
    }

    public synchronized void start(Presenter presenter, LibraryLog log) {
        if (core != null) throw new IllegalStateException("the ad library is started already");
        if (presenter == null || log == null) throw new NullPointerException("a presenter and a log are needed");
        core = new Core(config, presenter, log);
        running = core;
    }

    public synchronized void shutdown() {
        if (core != null) core.shutdown();
    }

    /** The running library's core, for the objects the game makes. */
    static Core running() {
        Core c = running;
        if (c == null) throw new IllegalStateException("the ad library is not started");
        return c;
    }
}
