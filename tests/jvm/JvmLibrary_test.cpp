// The advert library written in Java against its C++ twin: the same calls with the same settings give
// the same answers, the same random choices and the same errors.

#include "adnet/JvmLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adnet/AdnetFixture.h"
#include "adnet/Library.h"
#include "bridge/InProcessRuntime.h"
#include "bridge/JavaError.h"
#include "bridge/JniRuntime.h"
#include "jvm/JvmFixture.h"

namespace jvm_test {
namespace {

namespace java = adnet::java;
using adnet::testing::RecordingListener;
using adnet::testing::TestPresenter;
using namespace std::chrono_literals;

// Picks the library a Twin builds and, with it, the runtime that carries the test's calls.
enum class Backend { InProcess, Jvm };

// One library behind one bridge, and what a test did with it as lines.
class Twin {
public:
    // The sink joins the log before a library exists, so lines logged while one is being built are
    // captured too. Each branch sets one of the two library pointers and leaves the other null.
    Twin(Backend backend, const adnet::Config& config) {
        log.add_sink(sink);
        if (backend == Backend::Jvm) {
            auto jni = std::make_unique<bridge::JniRuntime>(checked_settings(), std::vector{jar("stuntline-adnet")});
            jvm_library = std::make_unique<adnet::JvmLibrary>(*jni, config, presenter, log);
            // The library was built on *jni just above. Moving the unique_ptr hands over ownership
            // but leaves the runtime at the same address, so a reference to it stays good.
            java_runtime = std::move(jni);
        } else {
            auto in_process = std::make_unique<bridge::InProcessRuntime>();
            library = std::make_unique<adnet::Library>(*in_process, config, presenter, log);
            java_runtime = std::move(in_process);
        }
    }
    // The library must go while the runtime, presenter and log it was given still exist. The
    // members' order gives the same sequence, since those are declared before the library
    // pointers; keep both in step when adding members. Resetting the null pointer does nothing.
    ~Twin() {
        jvm_library.reset();
        library.reset();
    }

    bridge::JavaRuntime& runtime() { return *java_runtime; }
    bridge::JavaObject activity() {
        return runtime().get_static(bridge::player_class_name, bridge::current_activity_field).get<bridge::JavaObject>();
    }
    // Returns an adapter that has already had its init with the current activity, ready for
    // service() to pass to collectAdapter.
    bridge::JavaObject adapter(std::string_view class_name) {
        bridge::JavaObject a = runtime().new_object(class_name);
        a.call("init", activity(), "key", class_name == java::applovin_adapter ? "0123456789abcdef" : "");
        return a;
    }
    // Builds a service in the order the scripts rely on: initialised adapters are collected, then
    // come init, consent and the strategy. The rotation argument is the name of a static field on
    // the Java rotation type, such as Queue or Waterfall.
    bridge::JavaObject service(std::string_view class_name, const char* rotation) {
        bridge::JavaObject s = runtime().new_object(class_name);
        for (auto a : {java::applovin_adapter, java::ironsource_adapter, java::startapp_adapter}) {
            s.call("collectAdapter", adapter(a));
        }
        s.call("init", activity());
        s.call("requestConsent");
        s.call("setStrategy", runtime().get_static(java::rotation_type, rotation));
        return s;
    }
    // A load or show with a new listener; what it was told, or the bridge's error, becomes a line.
    std::shared_ptr<RecordingListener> request(const std::string& name, const bridge::JavaObject& target,
                                               const char* method) {
        // The package part of the class name tells a service from an adapter. Together with load
        // or show it selects one of four listener interfaces.
        const bool is_service = target.class_name().find(".sdk.ad.service.") != std::string_view::npos;
        const bool is_load = std::string_view(method) == "load";
        auto listener = std::make_shared<RecordingListener>(
            is_service ? (is_load ? java::service_load_listener : java::service_show_listener)
                       : (is_load ? java::adapter_load_listener : java::adapter_show_listener));
        // A refusal is part of the behaviour being compared, so a JavaError becomes a line and the
        // script goes on. Other exceptions still end the test.
        try {
            target.call(method, listener);
        } catch (const bridge::JavaError& e) {
            lines.push_back(name + " " + method + " refused: " + e.cause());
        }
        // The listener is kept even when the call was refused, so answers given before the error
        // are in the transcript, and it stays alive for later ones.
        requests.emplace_back(name + " " + method, listener);
        return listener;
    }
    // Every request's answers, request by request, then the adverts shown and the errors logged.
    std::vector<std::string> transcript() {
        // Works on a copy of lines, so a script may ask for the transcript halfway and
        // expect_twins can ask again at the end. Events are grouped by request, not by time: a
        // failed first load reads "i0 load: onLoadFailed no fill".
        std::vector<std::string> out = lines;
        for (auto& [name, listener] : requests) {
            for (auto& e : listener->events()) out.push_back(name + ": " + e.method + (e.message ? " " + *e.message : ""));
        }
        for (auto& a : presenter.adverts()) {
            out.push_back(std::string("shown ") + std::string(adnet::network_name(a.network)) + " " +
                          std::string(adnet::ad_kind_name(a.kind)) + (a.personalised ? " personalised" : ""));
        }
        for (auto& l : sink->lines()) out.push_back("log " + l.text);
        return out;
    }

    std::shared_ptr<engine::CaptureSink> sink = std::make_shared<engine::CaptureSink>();
    engine::Log log;
    TestPresenter presenter;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::shared_ptr<RecordingListener>>> requests;

private:
    std::unique_ptr<bridge::JavaRuntime> java_runtime;
    std::unique_ptr<adnet::Library> library;
    std::unique_ptr<adnet::JvmLibrary> jvm_library;
};

// The scripts read their transcripts without waiting for anything, which needs the answers to come
// on the calling thread. The given fill rate replaces that of every network.
adnet::Config caller_config(double fill_rate) {
    adnet::Config c = adnet::testing::fast_config();
    c.answer_thread = adnet::AnswerThread::Caller;
    for (auto& n : c.networks) n.fill_rate = fill_rate;
    return c;
}

// The same script on both backends gives the same transcript.
void expect_twins(const adnet::Config& config, const std::function<void(Twin&)>& script) {
    // Declared before the twins and so destroyed after them: JVM warnings raised while the library
    // and runtime are torn down count as well.
    JniWarningsCheck warnings;
    Twin cpp(Backend::InProcess, config);
    Twin jvm(Backend::Jvm, config);
    // Each twin runs the whole script by itself, so the script must keep its state in the Twin it
    // is given and not in captured variables.
    script(cpp);
    script(jvm);
    const auto expected = cpp.transcript();
    // Two empty transcripts would be equal and prove nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(jvm.transcript(), expected);
}

bool has_line_with(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// One draw too many or too few in either library would shift the draws after it, so a long mixed
// script is compared. Each twin makes 154 requests per fill rate: 120 loads and shows at one per
// target per round, plus 14 interstitial and 20 rewarded shows.
TEST(JvmLibraryTest, RandomChoicesMatchTheCppLibrarysForTheSameSeed) {
    for (double fill : {0.5, 0.9}) {
        expect_twins(caller_config(fill), [fill](Twin& t) {
            auto interstitial = t.service(java::interstitial_service, "Waterfall");
            auto rewarded = t.service(java::reward_service, "Queue");
            auto direct = t.adapter(java::startapp_adapter);
            for (int i = 0; i < 40; ++i) {
                t.request("i" + std::to_string(i), interstitial, "load");
                t.request("r" + std::to_string(i), rewarded, "load");
                if (i % 3 == 0) t.request("i" + std::to_string(i), interstitial, "show");
                if (i % 2 == 0) t.request("r" + std::to_string(i), rewarded, "show");
                // Even rounds load and odd rounds show, so each direct show follows a load from
                // the round before.
                t.request("d" + std::to_string(i), direct, i % 2 ? "show" : "load");
            }
            // Half the requests go unfilled: a single draw that went the other way shows.
            if (fill == 0.5) {
                // Makes sure the script really reaches unfilled requests; without them the
                // comparison would say little about the draws.
                EXPECT_TRUE(has_line_with(t.transcript(), "onLoadFailed no fill"));
            }
        });
    }
}

// The config is built afresh for each fault, so none carries over to the next. A fill rate of 1
// keeps unfilled requests from being mistaken for the fault's effect.
TEST(JvmLibraryTest, FaultsAnswerAsTheCppLibrarysDo) {
    for (auto fault : {adnet::Fault::InsideCall, adnet::Fault::Twice, adnet::Fault::Never, adnet::Fault::Fail,
                       adnet::Fault::Throw}) {
        adnet::Config config = caller_config(1.0);
        config.rewarded = {fault, fault};
        config.adapter = {adnet::Fault::None, fault};
        SCOPED_TRACE(std::string(adnet::fault_name(fault)));
        expect_twins(config, [](Twin& t) {
            auto rewarded = t.service(java::reward_service, "Queue");
            auto direct = t.adapter(java::applovin_adapter);
            // Each twin has a presenter of its own, so this is set inside the script, before the
            // shows.
            t.presenter.watch_to_end = false;
            t.request("r", rewarded, "load");
            t.request("r", rewarded, "show");
            t.request("d", direct, "load");
            t.request("d", direct, "show");
        });
    }
}

// Every step has its own try, so one refusal does not hide the steps after it. If only one library
// refuses, its line is missing from the other transcript and the comparison fails.
TEST(JvmLibraryTest, CallsOutOfOrderAreRefusedAlike) {
    expect_twins(caller_config(1.0), [](Twin& t) {
        auto service = t.runtime().new_object(java::interstitial_service);
        t.request("early", service, "load");
        try {
            service.call("init", t.activity());
        } catch (const bridge::JavaError& e) {
            t.lines.push_back("init refused: " + e.cause());
        }
        auto bare = t.runtime().new_object(java::ironsource_adapter);
        try {
            // The adapter is offered to the service before its own init has been called.
            service.call("collectAdapter", bare);
        } catch (const bridge::JavaError& e) {
            t.lines.push_back("collect refused: " + e.cause());
        }
        try {
            bare.call("init", t.activity(), "", "");
        } catch (const bridge::JavaError& e) {
            t.lines.push_back("adapter init refused: " + e.cause());
        }
    });
}

// Uses fast_config as it stands, without the switch to the calling thread, so each step has to
// wait for its events before the next one starts.
TEST(JvmLibraryTest, WorkerAnswersComeOnTheLibrarysOwnThreads) {
    JniWarningsCheck warnings;
    adnet::Config config = adnet::testing::fast_config();
    Twin jvm(Backend::Jvm, config);
    auto rewarded = jvm.service(java::reward_service, "Queue");
    auto loaded = jvm.request("r", rewarded, "load");
    ASSERT_TRUE(loaded->wait_for(1));
    // Held before the show, so the advert stays open: one event arrives, and the other two follow
    // only after close_all.
    jvm.presenter.hold = true;
    auto shown = jvm.request("r", rewarded, "show");
    ASSERT_TRUE(shown->wait_for(1));
    jvm.presenter.close_all(true);
    ASSERT_TRUE(shown->wait_for(3));
    EXPECT_THAT(shown->methods(), ::testing::ElementsAre("onDisplayed", "onReward", "onClosed"));
    for (auto& e : loaded->events()) EXPECT_NE(e.thread, std::this_thread::get_id());
    // close_all ran on the test's thread, yet the last event must carry another thread's id.
    EXPECT_NE(shown->events().back().thread, std::this_thread::get_id()) << "the close is delivered on the worker";
}

}  // namespace
}  // namespace jvm_test
