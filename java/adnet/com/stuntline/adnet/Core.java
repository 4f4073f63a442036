package com.stuntline.adnet;

import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * What the library's objects share: the settings, the worker threads, the presenter and the log, and
 * the one way every request is answered. An answer goes to the listener on the request's own worker
 * (so the calls for one request keep their order), or on the calling thread when the request is
 * answered inside the call. Listener failures are logged and never reach the library's threads.
 */
final class Core {
    static final String DUPLICATE_ANSWER = "duplicate answer";

    final Config config;
    private final Presenter presenter;
    private final LibraryLog log;
    private final long baseSeed;
    private final AtomicLong seeds = new AtomicLong();
    private final AtomicInteger nextWorker = new AtomicInteger();
    private final AtomicBoolean stopped = new AtomicBoolean();
    private final List<TaskThread> workers = new ArrayList<>();

    Core(Config config, Presenter presenter, LibraryLog log) {
        this.config = config;
        this.presenter = presenter;
        this.log = log;
        this.baseSeed = config.seed != null ? config.seed : new SecureRandom().nextLong();
        for (int i = 0; i < config.workerThreads; i++) {
            workers.add(new TaskThread("adnet-worker-" + i, what -> log("adnet: a worker task failed: " + what)));
        }
    }

    void log(String line) {
        try {
            log.error(line);
        } catch (RuntimeException e) {
            System.err.println(line);
        }
    }

    /** Joins the workers and drops what they had not run. Not from a worker. */
    void shutdown() {
        stopped.set(true);
        for (TaskThread w : workers) w.stop();
    }

    void checkRunning() {
        if (stopped.get()) throw new IllegalStateException("the ad library has shut down");
    }

    /** A seed for one object's random choices: fixed by the configured seed and creation order. */
    long nextSeed() {
        return Seeds.spread(baseSeed, seeds.getAndIncrement());
    }

    Request beginRequest(Request.Listener listener, Fault fault) {
        boolean inside = fault == Fault.INSIDE_CALL || config.answerOnCaller;
        int worker = Math.floorMod(nextWorker.getAndIncrement(), workers.size());
        return new Request(listener, fault, inside, worker);
    }

    /** Runs {@code step} for the request: at once when it is answered inside the call, else on its worker. */
    void run(Request request, long delayMicros, Runnable step) {
        if (request.insideCall) {
            step.run();
            return;
        }
        workers.get(request.worker).post(delayMicros, step);
    }

    /** Runs {@code step} on some worker after the delay, or at once when answers come inside the call. */
    void later(long delayMicros, Runnable step) {
        if (config.answerOnCaller) {
            step.run();
            return;
        }
        workers.get(Math.floorMod(nextWorker.getAndIncrement(), workers.size())).post(delayMicros, step);
    }

    /** Delivers a step of the request from wherever a report came. */
    void deliver(Request request, Runnable step) {
        if (request.insideCall || workers.get(request.worker).onThisThread()) {
            step.run();
            return;
        }
        workers.get(request.worker).post(0, step);
    }

    /** Calls one listener method; what fails is logged. */
    void notify(Request request, String method, String message) {
        try {
            request.listener.call(method, message);
        } catch (RuntimeException e) {
            log("adnet: the listener call " + method + " failed: " + e.getMessage());
        }
    }

    void answerLoad(Request request, boolean loaded, String message) {
        if (loaded) {
            notify(request, "onLoaded", null);
            if (request.fault == Fault.TWICE) notify(request, "onLoadFailed", DUPLICATE_ANSWER);
        } else {
            notify(request, "onLoadFailed", message);
            if (request.fault == Fault.TWICE) notify(request, "onLoaded", null);
        }
    }

    void answerDisplayFailed(Request request, String message) {
        notify(request, "onDisplayFailed", message);
        if (request.fault == Fault.TWICE) notify(request, "onDisplayed", null);
    }

    /** Hands the advert to the presenter; its reports become the listener's calls. */
    void present(Request request, Network network, AdKind kind, boolean personalised) {
        Presentation presentation = new Presentation(this, request, kind);
        try {
            presenter.present(network.name(), kind.label(), personalised, presentation);
        } catch (RuntimeException e) {
            log("adnet: the presenter failed: " + e.getMessage());
            presentation.abandon("the advert could not be presented: " + e.getMessage());
        }
    }
}
