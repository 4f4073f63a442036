#pragma once
// The advert-mediation library written in Java (java/adnet/, the jar stuntline-adnet.jar), started in
// a JNI runtime whose class path has that jar. It takes the same settings as the C++ library (the game
// reads assets/config/adnet.json once and hands the values over), shows its adverts through the same
// presenter and writes its errors to the game's log. The Java classes and interfaces are the C++
// library's, under the same names; the library answers on its own Java threads.
//
// Destroying it, or shutdown(), joins the library's threads; requests not yet answered then stay
// unanswered and later calls on its objects are Java exceptions. The presenter and the log must
// outlive it.

#include <memory>

#include "adnet/Config.h"
#include "adnet/Presenter.h"
#include "bridge/JavaObject.h"
#include "bridge/JavaRuntime.h"
#include "engine/platform/Log.h"

namespace adnet {

// The library's host class in the jar.
inline constexpr std::string_view jvm_library_class = "com.stuntline.adnet.AdLibrary";

class JvmLibrary {
public:
    // Throws bridge::JavaError when the jar is not on the runtime's class path or refuses a setting.
    JvmLibrary(bridge::JavaRuntime& runtime, const Config& config, Presenter& presenter, engine::Log& log);
    ~JvmLibrary();
    JvmLibrary(const JvmLibrary&) = delete;
    JvmLibrary& operator=(const JvmLibrary&) = delete;

    // Not from a listener call (that runs on a library thread).
    void shutdown();

private:
    bridge::JavaObject library_;
    engine::Log& log_;
    bool stopped_ = false;
};

}  // namespace adnet
