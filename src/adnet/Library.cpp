/*
 * Publishes the advert classes to an in-process Java runtime and ties them all to one LibraryCore.
 * The constructor makes the core, then defines the listener interfaces, the rotation type, the
 * adapters and the services. Objects later made from those classes receive the same core, so they
 * share its settings, its workers and its stopped state. Shutting down stops the core but leaves
 * the classes defined in the runtime.
 */
#include "adnet/Library.h"

#include <string>

#include "adnet/Adapter.h"
#include "adnet/JavaNames.h"
#include "adnet/LibraryCore.h"
#include "adnet/ListenerInterfaces.h"
#include "adnet/MediationService.h"
#include "adnet/Rotation.h"

namespace adnet {

namespace {

using bridge::JavaObject;
using bridge::JavaProxy;
using Listener = std::shared_ptr<JavaProxy>;

void define_adapter(bridge::InProcessRuntime& runtime, const std::shared_ptr<LibraryCore>& core,
                    std::string_view class_name, Network network) {
    bridge::InProcessClass<Adapter> cls{std::string(class_name)};
    // The factory holds the core by shared_ptr, so the core stays valid for as long as the runtime
    // keeps this class, even after the Library is gone.
    cls.constructor([core, network] { return std::make_shared<Adapter>(core, network); })
        .method("init", &Adapter::init)
        .method("load", [](Adapter& a, const Listener& l) { a.load(l); })
        .method("show", [](Adapter& a, const Listener& l) { a.show(l); });
    runtime.define_class(std::move(cls));
}

void define_service(bridge::InProcessRuntime& runtime, const std::shared_ptr<LibraryCore>& core,
                    std::string_view class_name, AdKind kind) {
    bridge::InProcessClass<MediationService> cls{std::string(class_name)};
    cls.constructor([core, kind] { return std::make_shared<MediationService>(core, kind); })
        .method("collectAdapter", &MediationService::collect_adapter)
        .method("init", &MediationService::init)
        .method("requestConsent", &MediationService::request_consent)
        .method("setStrategy", &MediationService::set_strategy)
        .method("load", [](MediationService& s, const Listener& l) { s.load(l); })
        .method("show", [](MediationService& s, const Listener& l) { s.show(l); });
    runtime.define_class(std::move(cls));
}

}  // namespace

Library::Library(bridge::InProcessRuntime& runtime, Config config, Presenter& presenter, engine::Log& log)
    : core_(std::make_shared<LibraryCore>(std::move(config), presenter, log)) {
    define_listener_interfaces(runtime);
    define_rotation_type(runtime);
    // One C++ class stands behind the three adapter names; only the network captured by the
    // factory tells them apart.
    define_adapter(runtime, core_, java::applovin_adapter, Network::AppLovin);
    define_adapter(runtime, core_, java::ironsource_adapter, Network::IronSource);
    define_adapter(runtime, core_, java::startapp_adapter, Network::StartApp);
    define_service(runtime, core_, java::interstitial_service, AdKind::Interstitial);
    define_service(runtime, core_, java::reward_service, AdKind::Rewarded);
}

// Dropping core_ alone might not stop the workers, because the class factories also own the core.
Library::~Library() { shutdown(); }

void Library::shutdown() { core_->shutdown(); }

const Config& Library::config() const { return core_->config(); }

}  // namespace adnet
