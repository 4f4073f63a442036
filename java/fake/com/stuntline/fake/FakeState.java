package com.stuntline.fake;

import com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback;
import com.service.sdk.ad.callbacks.show.AdShowMediatorCallback;
import com.service.sdk.ad.service.IAdService;
import java.util.ArrayDeque;
import java.util.HashMap;
import java.util.HashSet;
import java.util.IdentityHashMap;
import java.util.Map;
import java.util.Set;

/**
 * What the fake library's objects share (one state a class loader, so each test's runtime has its own):
 * the requests not yet answered, the answers to give inside the call and the calls that throw.
 */
final class FakeState {
    static final FakeState STATE = new FakeState();

    private final ArrayDeque<FakeRequest> requests = new ArrayDeque<>();
    private final Map<String, Boolean> inside = new HashMap<>();
    private final Set<String> throwing = new HashSet<>();
    private final IdentityHashMap<Object, Long> listenerIds = new IdentityHashMap<>();

    synchronized void answerInside(String target, Boolean answer) {
        if (answer == null) inside.remove(target); else inside.put(target, answer);
    }

    synchronized void throwOn(String target) {
        throwing.add(target);
    }

    synchronized int pending() {
        return requests.size();
    }

    synchronized FakeRequest take() {
        return requests.pollFirst();
    }

    /** Every call of the fake's objects comes here; {@code listener} is null for all but load and show. */
    void handle(String who, String method, Object listener) {
        String target = who + "." + method;
        Boolean now;
        FakeRequest request = null;
        synchronized (this) {
            if (throwing.contains(target)) throw new IllegalStateException(target + " refused");
            now = inside.get(target);
            if (listener != null) {
                long id = listenerIds.computeIfAbsent(listener, l -> (long) listenerIds.size() + 1);
                request = new FakeRequest(target, listener, id);
                if (now == null) requests.addLast(request);
            }
        }
        if (request != null && now != null) answer(request, now);
    }

    static void answer(FakeRequest r, boolean ok) {
        Object l = r.listener;
        if (l instanceof IAdService.LoadAdListener) {
            IAdService.LoadAdListener load = (IAdService.LoadAdListener) l;
            if (ok) load.onLoaded(); else load.onLoadFailed("no fill");
        } else if (l instanceof AdLoadMediatorCallback) {
            AdLoadMediatorCallback load = (AdLoadMediatorCallback) l;
            if (ok) load.onLoaded(); else load.onLoadFailed("no fill");
        } else if (l instanceof IAdService.ShowAdListener) {
            IAdService.ShowAdListener show = (IAdService.ShowAdListener) l;
            if (ok) show.onDisplayed(); else show.onDisplayFailed("no ad");
        } else {
            AdShowMediatorCallback show = (AdShowMediatorCallback) l;
            if (ok) show.onDisplayed(); else show.onDisplayFailed("no ad");
        }
    }
}
