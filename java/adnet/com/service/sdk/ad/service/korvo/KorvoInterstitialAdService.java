package com.service.sdk.ad.service.korvo;

import com.stuntline.adnet.AdKind;
import com.stuntline.adnet.MediationService;

/** The interstitial service. */
public final class KorvoInterstitialAdService extends MediationService {
    public KorvoInterstitialAdService() {
        super(AdKind.Interstitial);
    }
}
