package com.stuntline.adnet;

import com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback;
import com.service.sdk.ad.callbacks.show.AdShowMediatorCallback;

/**
 * One simulated advert network, as the adapter object that a service collects. A network request takes
 * the network's latency and fills with its fill rate. The adapter also serves direct loads and shows of
 * interstitials, with its own one-advert cache.
 */
public abstract class NetworkAdapter {
    private final Core core;
    private final Network network;
    private final Config.NetworkSettings settings;
    private final Seeds.Twister random;
    private boolean initialised = false;
    private boolean cached = false;  // an advert of a direct load, waiting for a direct show
    private int requests = 0;

    protected NetworkAdapter(Network network) {
        this.core = AdLibrary.running();
        this.network = network;
        this.settings = core.config.networks.get(network);
        this.random = new Seeds.Twister(core.nextSeed());
    }

    /** AppLovin needs an ad unit; the others ignore it. */
    public void init(Object activity, String credential, String adUnit) {
        core.checkRunning();
        if (activity == null) throw new NullPointerException("the activity is null");
        if (credential == null || credential.isEmpty()) throw new IllegalArgumentException("the credential is empty");
        if (network == Network.AppLovin && (adUnit == null || adUnit.isEmpty())) {
            throw new IllegalArgumentException("AppLovin needs an ad unit identifier");
        }
        synchronized (this) {
            if (initialised) throw new IllegalStateException(network.name() + " is already initialised");
            initialised = true;
        }
    }

    public void load(AdLoadMediatorCallback listener) {
        core.checkRunning();
        if (listener == null) throw new NullPointerException("the listener is null");
        if (!initialised()) throw new IllegalStateException("load before init");
        Fault fault = core.config.adapter[0];
        if (fault == Fault.THROW) throw new RuntimeException("simulated failure of load");
        if (fault == Fault.NEVER) return;
        Request request = core.beginRequest(Listeners.of(listener), fault);
        core.run(request, 0, () -> startLoad(request, false));
    }

    public void show(AdShowMediatorCallback listener) {
        core.checkRunning();
        if (listener == null) throw new NullPointerException("the listener is null");
        if (!initialised()) throw new IllegalStateException("show before init");
        Fault fault = core.config.adapter[1];
        if (fault == Fault.THROW) throw new RuntimeException("simulated failure of show");
        if (fault == Fault.NEVER) return;
        Request request = core.beginRequest(Listeners.of(listener), fault);
        core.run(request, 0, () -> startShow(request));
    }

    final Network network() {
        return network;
    }

    final synchronized boolean initialised() {
        return initialised;
    }

    final long latencyMicros() {
        return settings.latencyMicros;
    }

    /** One network request, made by this adapter or a service: counts it and draws whether it fills. */
    final synchronized boolean requestFill() {
        ++requests;
        return random.chance(settings.fillRate);
    }

    private void startLoad(Request request, boolean waited) {
        if (request.fault == Fault.FAIL) {
            core.answerLoad(request, false, "simulated failure");
            return;
        }
        synchronized (this) {
            if (cached) waited = true;  // answered from the cache, without a network request
        }
        if (!waited && !request.insideCall && settings.latencyMicros > 0) {
            core.run(request, settings.latencyMicros, () -> startLoad(request, true));
            return;
        }
        boolean filled;
        synchronized (this) {
            filled = cached;
        }
        if (!filled) {
            filled = requestFill();
            if (filled) {
                synchronized (this) {
                    cached = true;
                }
            }
        }
        core.answerLoad(request, filled, "no fill from " + network.name());
    }

    private void startShow(Request request) {
        if (request.fault == Fault.FAIL) {
            core.answerDisplayFailed(request, "simulated failure");
            return;
        }
        boolean had;
        synchronized (this) {
            had = cached;
            cached = false;
        }
        if (!had) {
            core.answerDisplayFailed(request, "no advert loaded");
            return;
        }
        core.present(request, network, AdKind.Interstitial, false);
    }
}
