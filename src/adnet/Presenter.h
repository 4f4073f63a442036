#pragma once
// How a shown advert reaches the screen. The library hands each advert to a presenter (the desktop
// frontend draws it; headless it just lasts a while), which reports back through the listener it was
// given: `on_screen` once the advert is visible, then `on_closed` when it is gone. The library turns
// these into the listener calls onDisplayed, onClicked, onReward (a rewarded advert watched to the end)
// and onClosed.

#include <memory>

#include "adnet/Network.h"

namespace adnet {

struct AdvertInfo {
    Network network;
    AdKind kind;
    bool personalised;  // consent was given before the advert was loaded
};

class PresentationListener {
public:
    virtual ~PresentationListener() = default;
    // Once, when the advert is visible.
    virtual void on_screen() = 0;
    // Any number of times between on_screen and on_closed: the user clicked the advert.
    virtual void on_clicked() = 0;
    // Once, after on_screen. `watched_to_end` is false when the user closed it early (no reward).
    virtual void on_closed(bool watched_to_end) = 0;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Begins showing `advert`. The reports may come from any thread, also from inside this call.
    // The presenter must outlive the library that uses it.
    virtual void present(const AdvertInfo& advert, std::shared_ptr<PresentationListener> listener) = 0;
};

}  // namespace adnet
