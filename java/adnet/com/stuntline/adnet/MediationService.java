package com.stuntline.adnet;

import com.service.sdk.ad.common.AdRotationType;
import com.service.sdk.ad.service.IAdService;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The service object that mediates between the adapters it collected: the interstitial or the
 * rewarded service. Its life: collectAdapter for each adapter, then init, then requestConsent and
 * setStrategy, then any number of loads and shows. A load picks adapters by the rotation and caches the
 * advert it gets; a show presents the oldest cached advert. A call out of order throws.
 */
public abstract class MediationService implements IAdService {
    private static final class CachedAdvert {
        final Network network;
        final boolean personalised;

        CachedAdvert(Network network, boolean personalised) {
            this.network = network;
            this.personalised = personalised;
        }
    }

    private final Core core;
    private final AdKind kind;
    private final Seeds.Twister random;
    private final List<NetworkAdapter> adapters = new ArrayList<>();
    private final ArrayDeque<CachedAdvert> cache = new ArrayDeque<>();
    private boolean initialised = false;
    private AdRotationType strategy = AdRotationType.Waterfall;
    private int nextInQueue = 0;
    private int consentRuns = 0;
    private boolean consentGiven = false;

    protected MediationService(AdKind kind) {
        this.core = AdLibrary.running();
        this.kind = kind;
        this.random = new Seeds.Twister(core.nextSeed());
    }

    @Override
    public void collectAdapter(Object adapter) {
        core.checkRunning();
        if (adapter == null) throw new NullPointerException("the adapter is null");
        if (!(adapter instanceof NetworkAdapter)) {
            throw new ClassCastException(adapter.getClass().getName() + " is not an ad adapter");
        }
        NetworkAdapter a = (NetworkAdapter) adapter;
        if (!a.initialised()) throw new IllegalStateException("the adapter is collected before its init");
        synchronized (this) {
            if (initialised) throw new IllegalStateException("collectAdapter after init");
            if (adapters.contains(a)) throw new IllegalArgumentException("the adapter is collected already");
            adapters.add(a);
        }
    }

    @Override
    public void init(Object activity) {
        core.checkRunning();
        if (activity == null) throw new NullPointerException("the activity is null");
        synchronized (this) {
            if (initialised) throw new IllegalStateException("init called twice");
            if (adapters.isEmpty()) throw new IllegalStateException("init before any collectAdapter");
            initialised = true;
        }
    }

    private synchronized void checkReady(String what) {
        core.checkRunning();
        if (!initialised) throw new IllegalStateException(what + " before init");
    }

    @Override
    public void requestConsent() {
        checkReady("requestConsent");
        synchronized (this) {
            if (consentRuns > 0) return;  // the consent flow runs once per service
            ++consentRuns;
        }
        core.later(core.config.consentMicros, () -> {
            synchronized (this) {
                consentGiven = true;
            }
        });
    }

    @Override
    public void setStrategy(AdRotationType rotation) {
        core.checkRunning();
        if (rotation == null) throw new NullPointerException("the rotation is null");
        synchronized (this) {
            strategy = rotation;
        }
    }

    @Override
    public void load(LoadAdListener listener) {
        core.checkRunning();
        if (listener == null) throw new NullPointerException("the listener is null");
        checkReady("load");
        Fault fault = core.config.serviceFaults(kind)[0];
        if (fault == Fault.THROW) throw new RuntimeException("simulated failure of load");
        if (fault == Fault.NEVER) return;
        Request request = core.beginRequest(Listeners.of(listener), fault);
        core.run(request, 0, () -> startLoad(request));
    }

    @Override
    public void show(ShowAdListener listener) {
        core.checkRunning();
        if (listener == null) throw new NullPointerException("the listener is null");
        checkReady("show");
        Fault fault = core.config.serviceFaults(kind)[1];
        if (fault == Fault.THROW) throw new RuntimeException("simulated failure of show");
        if (fault == Fault.NEVER) return;
        Request request = core.beginRequest(Listeners.of(listener), fault);
        core.run(request, 0, () -> startShow(request));
    }

    private void startLoad(Request request) {
        if (request.fault == Fault.FAIL) {
            core.answerLoad(request, false, "simulated failure");
            return;
        }
        List<NetworkAdapter> plan;
        synchronized (this) {
            if (!cache.isEmpty()) {
                plan = null;  // an advert is ready already: no network request
            } else if (strategy == AdRotationType.Waterfall) {
                plan = new ArrayList<>(adapters);
            } else if (strategy == AdRotationType.Queue) {
                plan = Collections.singletonList(adapters.get(nextInQueue++ % adapters.size()));
            } else {
                plan = Collections.singletonList(adapters.get((int) random.below(adapters.size())));
            }
        }
        if (plan == null) {
            core.answerLoad(request, true, "");
            return;
        }
        attempt(request, plan, 0, false);
    }

    private void attempt(Request request, List<NetworkAdapter> plan, int index, boolean waited) {
        NetworkAdapter adapter = plan.get(index);
        if (!waited && !request.insideCall && adapter.latencyMicros() > 0) {
            core.run(request, adapter.latencyMicros(), () -> attempt(request, plan, index, true));
            return;
        }
        if (adapter.requestFill()) {
            synchronized (this) {
                cache.addLast(new CachedAdvert(adapter.network(), consentGiven));
            }
            core.answerLoad(request, true, "");
            return;
        }
        if (index + 1 < plan.size()) {
            attempt(request, plan, index + 1, false);
            return;
        }
        StringBuilder networks = new StringBuilder();
        for (NetworkAdapter a : plan) networks.append(networks.length() == 0 ? "" : ", ").append(a.network().name());
        core.answerLoad(request, false, "no fill from " + networks);
    }

    private void startShow(Request request) {
        if (request.fault == Fault.FAIL) {
            core.answerDisplayFailed(request, "simulated failure");
            return;
        }
        CachedAdvert advert;
        synchronized (this) {
            advert = cache.pollFirst();
        }
        if (advert == null) {
            core.answerDisplayFailed(request, "no advert loaded");
            return;
        }
        core.present(request, advert.network, kind, advert.personalised);
    }
}
