package com.service.sdk.ad.service.korvo;

import com.stuntline.adnet.AdKind;
import com.stuntline.adnet.MediationService;

/** The rewarded service: an advert watched to the end earns onReward. */
public final class KorvoRewardAdService extends MediationService {
    public KorvoRewardAdService() {
        super(AdKind.Rewarded);
    }
}
