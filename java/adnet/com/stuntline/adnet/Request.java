package com.stuntline.adnet;

/** One load or show, from the call to its last answer. */
final class Request {
    /** Calls one listener method by name; a message goes to the two failure methods. */
    interface Listener {
        void call(String method, String message);
    }

    final Listener listener;
    final Fault fault;
    final boolean insideCall;  // answered on the calling thread, without latency
    final int worker;          // the worker that answers otherwise

    Request(Listener listener, Fault fault, boolean insideCall, int worker) {
        this.listener = listener;
        this.fault = fault;
        this.insideCall = insideCall;
        this.worker = worker;
    }
}
