package com.service.sdk.ad.service.korvo;

import com.stuntline.fake.FakeService;

/** The fake in place of the library's class of this name. */
public final class KorvoInterstitialAdService extends FakeService {
    public KorvoInterstitialAdService() {
        super("Interstitial");
    }
}
