package com.stuntline.adnet;

import java.util.concurrent.atomic.AtomicReference;

/**
 * Follows the presenter's reports for one shown advert; each report counts once and in order, and
 * becomes the listener calls onDisplayed, onClicked, onReward (a rewarded advert watched to the end)
 * and onClosed. The presenter may report from any thread.
 */
public final class Presentation {
    private enum State { WAITING, ON_SCREEN, CLOSED }

    private final Core core;
    private final Request request;
    private final AdKind kind;
    private final AtomicReference<State> state = new AtomicReference<>(State.WAITING);

    Presentation(Core core, Request request, AdKind kind) {
        this.core = core;
        this.request = request;
        this.kind = kind;
    }

    /** Once, when the advert is visible. */
    public void onScreen() {
        if (!state.compareAndSet(State.WAITING, State.ON_SCREEN)) return;
        core.deliver(request, () -> {
            core.notify(request, "onDisplayed", null);
            if (request.fault == Fault.TWICE) core.notify(request, "onDisplayFailed", Core.DUPLICATE_ANSWER);
        });
    }

    /** The user clicked the advert (between onScreen and onClosed). */
    public void onClicked() {
        if (state.get() != State.ON_SCREEN) return;
        core.deliver(request, () -> core.notify(request, "onClicked", null));
    }

    /** Once, after onScreen; {@code watchedToEnd} is false when the user closed it early. */
    public void onClosed(boolean watchedToEnd) {
        State before = state.getAndSet(State.CLOSED);
        if (before == State.CLOSED) return;
        if (before == State.WAITING) {
            fail("the advert closed before it was on screen");
            return;
        }
        boolean reward = kind == AdKind.Rewarded && watchedToEnd;
        core.deliver(request, () -> {
            if (reward) core.notify(request, "onReward", null);
            core.notify(request, "onClosed", null);
        });
    }

    /** The presenter could not show it: a display failure, unless it was on screen already. */
    void abandon(String message) {
        State before = state.getAndSet(State.CLOSED);
        if (before == State.WAITING) fail(message);
        if (before == State.ON_SCREEN) core.deliver(request, () -> core.notify(request, "onClosed", null));
    }

    private void fail(String message) {
        core.deliver(request, () -> core.answerDisplayFailed(request, message));
    }
}
