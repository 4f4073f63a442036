package com.stuntline.fake;

/** The test's handle of the fake library. */
public final class FakeControl {
    public FakeControl() {}

    /** {@code answer}: 1 true, 0 false, -1 none. */
    public void answerInside(String target, int answer) {
        FakeState.STATE.answerInside(target, answer < 0 ? null : answer == 1);
    }

    public void throwOn(String target) {
        FakeState.STATE.throwOn(target);
    }

    public int pending() {
        return FakeState.STATE.pending();
    }

    /** The oldest unanswered request, or null. */
    public FakeRequest take() {
        return FakeState.STATE.take();
    }

    public void answer(FakeRequest r, boolean ok) {
        FakeState.answer(r, ok);
    }

    /** Answers on a Java thread of the fake's own, and waits for it. */
    public void answerFromThread(FakeRequest r, boolean ok) throws InterruptedException {
        Thread t = new Thread(() -> FakeState.answer(r, ok), "fake-library");
        t.start();
        t.join();
    }
}
