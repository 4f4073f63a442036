// The fake library of the advert tables as C++ classes of the in-process bridge.

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "adnet/ListenerInterfaces.h"
#include "adnet/Rotation.h"
#include "bridge/InProcessRuntime.h"
#include "bridge/JavaException.h"
#include "game/ads/AdFixture.h"

namespace ads_test {

namespace {

// Shares ownership of the listener, so the proxy stays alive until its request has been answered
// and dropped.
struct Pending {
    std::string target;
    std::shared_ptr<bridge::JavaProxy> listener;
};

class InProcessFake final : public FakeLibrary {
public:
    InProcessFake() {
        adnet::define_listener_interfaces(java_);
        adnet::define_rotation_type(java_);
        for (const auto& cls : kLibraryClasses) {
            // The objects carry no state: every method call of every library class ends in handle,
            // told apart by the short class name. The lambda keeps a pointer to this fake, which
            // must therefore outlive calls through java_.
            struct Obj {};
            java_.define_class(bridge::InProcessClass<Obj>(cls)
                                   .constructor([] { return std::make_shared<Obj>(); })
                                   .any_method([this, cls](Obj&, std::string_view method,
                                                           std::span<const bridge::JavaValue> args) {
                                       return handle(short_name(cls), std::string(method), args);
                                   }));
        }
    }

    bridge::JavaRuntime& java() override { return java_; }

    void answer_inside(const std::string& target, std::optional<bool> answer) override {
        std::lock_guard lock(mutex_);
        // Storing none is how a test withdraws an earlier answer; handle then queues the request
        // as if nothing had been set.
        inside_[target] = answer;
    }
    void throw_on(const std::string& target) override {
        std::lock_guard lock(mutex_);
        throws_.insert(target);
    }
    std::size_t pending() override {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    Request take() override {
        std::lock_guard lock(mutex_);
        EXPECT_FALSE(requests_.empty()) << "no request to answer";
        if (requests_.empty()) return {};
        // The entry moves into a shared record that becomes the handle. It keeps the listener
        // alive, so the address used as its number cannot be reused while the request is held.
        auto r = std::make_shared<Pending>(requests_.front());
        requests_.pop_front();
        return {r->target, reinterpret_cast<std::intptr_t>(r->listener.get()), r};
    }
    void answer(const Request& r, bool ok) override { answer(*std::static_pointer_cast<Pending>(r.handle), ok); }
    void answer_from_thread(const Request& r, bool ok) override {
        // Joined at once: the listener runs on another thread, yet the answer is complete on
        // return, and capturing r by reference holds for that reason.
        std::thread([this, &r, ok] { answer(r, ok); }).join();
    }

private:
    static void answer(const Pending& r, bool ok) {
        // Anything that is not a load is answered as a show. A refused "Reward.load" gives
        // onLoadFailed with "no fill", a refused "Interstitial.show" gives onDisplayFailed with
        // "no ad".
        if (r.target.ends_with(".load")) {
            ok ? (void)r.listener->invoke("onLoaded") : (void)r.listener->invoke("onLoadFailed", "no fill");
        } else {
            ok ? (void)r.listener->invoke("onDisplayed") : (void)r.listener->invoke("onDisplayFailed", "no ad");
        }
    }

    bridge::JavaValue handle(const std::string& who, const std::string& method, std::span<const bridge::JavaValue> args) {
        std::string target = who + "." + method;
        std::optional<bool> inside;
        {
            // The lock covers only the look-up. A listener answered below may lead to another
            // library call on the same thread, which comes back here and would block on a mutex
            // still held.
            std::lock_guard lock(mutex_);
            if (throws_.contains(target)) throw bridge::JavaException("java.lang.IllegalStateException", target + " refused");
            if (auto it = inside_.find(target); it != inside_.end()) inside = it->second;
        }
        if (method == "load" || method == "show") {
            // Both load and show must pass their listener proxy as the first argument.
            Pending r{target, args[0].get<std::shared_ptr<bridge::JavaProxy>>()};
            if (inside) {
                answer(r, *inside);
            } else {
                std::lock_guard lock(mutex_);
                requests_.push_back(r);
            }
        }
        // Other methods, such as init or collectAdapter, succeed with an empty value and leave no
        // request.
        return {};
    }

    bridge::InProcessRuntime java_;
    std::mutex mutex_;
    std::deque<Pending> requests_;
    std::map<std::string, std::optional<bool>> inside_;
    std::set<std::string> throws_;
};

}  // namespace

// AdTest creates the fake before the engine and destroys the engine first, so the runtime lent to
// the engine outlives it.
std::unique_ptr<FakeLibrary> make_fake_library() { return std::make_unique<InProcessFake>(); }

}  // namespace ads_test
