package com.service.sdk.ad.common;

/** How a service chooses among its adapters for a load. */
public enum AdRotationType {
    /** Round robin: each load asks the next adapter in turn, and only that one. */
    Queue,
    /** Asks the adapters in collection order until one fills. */
    Waterfall,
    /** Asks one adapter chosen at random. */
    Random
}
