#include "adnet/MediationService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "adnet/Adapter.h"
#include "adnet/AdnetFixture.h"
#include "bridge/JavaError.h"

namespace adnet::testing {
namespace {

using bridge::InProcessRuntime;
using bridge::JavaError;
using bridge::JavaObject;

TEST_F(AdnetTest, QueueAsksTheAdaptersInTurnAndOnlyOneEach) {
    config.network(Network::IronSource).fill_rate = 0.0;
    start();
    JavaObject s = all_adapters_service(java::interstitial_service, "Queue");
    std::vector<std::string> answers;
    for (int i = 0; i < 6; ++i) {
        auto l = request(s, "load");
        ASSERT_TRUE(l->wait_for(1));
        answers.push_back(l->methods().front());
        if (answers.back() == "onLoaded") {
            ASSERT_TRUE(request(s, "show")->wait_for(2));
        }
    }
    // IronSource never fills, and its turn is not handed on.
    EXPECT_EQ(answers, (std::vector<std::string>{"onLoaded", "onLoadFailed", "onLoaded", "onLoaded", "onLoadFailed",
                                                 "onLoaded"}));
    EXPECT_EQ(presenter.networks(), (std::vector<Network>{Network::AppLovin, Network::StartApp, Network::AppLovin,
                                                          Network::StartApp}));
}

TEST_F(AdnetTest, WaterfallTakesTheFirstAdapterThatFills) {
    config.network(Network::AppLovin).fill_rate = 0.0;
    start();
    std::vector<JavaObject> adapters = {adapter(java::applovin_adapter), adapter(java::ironsource_adapter),
                                        adapter(java::startapp_adapter)};
    JavaObject s = service(java::interstitial_service, adapters, "Waterfall");
    for (int i = 0; i < 3; ++i) load_and_show(s);
    EXPECT_EQ(presenter.networks(), std::vector<Network>(3, Network::IronSource));
    auto requests = [&](int i) { return InProcessRuntime::instance_of<Adapter>(adapters[i])->requests(); };
    EXPECT_EQ(requests(0), 3u);
    EXPECT_EQ(requests(1), 3u);
    EXPECT_EQ(requests(2), 0u);
}

TEST_F(AdnetTest, WaterfallWithoutAnyFillFailsNamingEveryNetwork) {
    for (auto& n : config.networks) n.fill_rate = 0.0;
    start();
    auto l = request(all_adapters_service(java::interstitial_service, "Waterfall"), "load");
    ASSERT_TRUE(l->wait_for(1));
    ASSERT_EQ(l->methods(), std::vector<std::string>{"onLoadFailed"});
    EXPECT_EQ(l->events()[0].message, "no fill from AppLovin, IronSource, StartApp");
}

TEST_F(AdnetTest, RandomStaysWithinTheCollectedAdapters) {
    start();
    JavaObject s = service(java::interstitial_service,
                           {adapter(java::applovin_adapter), adapter(java::startapp_adapter)}, "Random");
    for (int i = 0; i < 30; ++i) load_and_show(s);
    const auto shown = presenter.networks();
    const std::set<Network> seen(shown.begin(), shown.end());
    EXPECT_EQ(seen, (std::set<Network>{Network::AppLovin, Network::StartApp}));
}

TEST_F(AdnetTest, ALoadedAdvertIsCachedUntilItIsShown) {
    start();
    JavaObject al = adapter(java::applovin_adapter);
    JavaObject s = service(java::reward_service, {al}, "Queue");
    auto service = InProcessRuntime::instance_of<MediationService>(s);

    ASSERT_TRUE(request(s, "load")->wait_for(1));
    auto again = request(s, "load");
    ASSERT_TRUE(again->wait_for(1));
    EXPECT_EQ(again->methods(), std::vector<std::string>{"onLoaded"});
    EXPECT_EQ(InProcessRuntime::instance_of<Adapter>(al)->requests(), 1u);  // the second load cost no request
    EXPECT_EQ(service->cached(), 1u);

    ASSERT_TRUE(request(s, "show")->wait_for(3));
    EXPECT_EQ(service->cached(), 0u);
    auto empty = request(s, "show");
    ASSERT_TRUE(empty->wait_for(1));
    ASSERT_EQ(empty->methods(), std::vector<std::string>{"onDisplayFailed"});
    EXPECT_EQ(empty->events()[0].message, "no advert loaded");
    EXPECT_EQ(presenter.adverts().size(), 1u);
}

TEST_F(AdnetTest, TheConsentFlowRunsOncePerService) {
    start();
    JavaObject s = all_adapters_service(java::interstitial_service, "Waterfall");  // asks once
    s.call("requestConsent");
    s.call("requestConsent");
    auto service = InProcessRuntime::instance_of<MediationService>(s);
    EXPECT_EQ(service->consent_runs(), 1u);
    for (int i = 0; i < 5000 && !service->consent_given(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(service->consent_given());
    load_and_show(s);
    EXPECT_TRUE(presenter.adverts().at(0).personalised);
    JavaObject other = all_adapters_service(java::reward_service, "Queue");
    EXPECT_EQ(InProcessRuntime::instance_of<MediationService>(other)->consent_runs(), 1u);
}

TEST_F(AdnetTest, AShowAnswersDisplayedThenRewardForARewardedAdvertThenClosed) {
    struct Case {
        const char* service;
        bool click;
        bool watched;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"rewarded", false, true, {"onDisplayed", "onReward", "onClosed"}},
        {"rewarded closed early", false, false, {"onDisplayed", "onClosed"}},
        {"interstitial", false, true, {"onDisplayed", "onClosed"}},
        {"interstitial clicked", true, true, {"onDisplayed", "onClicked", "onClosed"}},
    };
    start();
    JavaObject rewarded = service(java::reward_service, {adapter(java::applovin_adapter)}, "Queue");
    JavaObject interstitial = all_adapters_service(java::interstitial_service, "Waterfall");
    presenter.hold = true;  // closed by the test, after the show has been answered
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        JavaObject s = std::string_view(c.service).starts_with("rewarded") ? rewarded : interstitial;
        presenter.click = c.click;
        ASSERT_TRUE(request(s, "load")->wait_for(1));
        auto shown = request(s, "show");
        ASSERT_TRUE(shown->wait_for(1 + c.click));
        presenter.close_all(c.watched);
        ASSERT_TRUE(shown->wait_for(c.expected.size()));
        std::this_thread::sleep_for(5ms);  // nothing else may follow
        EXPECT_EQ(shown->methods(), c.expected);
        const auto events = shown->events();
        EXPECT_TRUE(std::all_of(events.begin(), events.end(), [&](const Event& e) { return e.thread == events[0].thread; }))
            << "one show is answered on one thread";
    }
}

TEST_F(AdnetTest, AnswersComeFromAWorkerThreadByDefault) {
    config.network(Network::AppLovin).latency = {};  // even without latency
    start();
    JavaObject s = service(java::interstitial_service, {adapter(java::applovin_adapter)}, "Queue");
    auto loaded = request(s, "load");
    ASSERT_TRUE(loaded->wait_for(1));
    auto shown = request(s, "show");
    ASSERT_TRUE(shown->wait_for(2));
    for (const auto& e : loaded->events()) EXPECT_NE(e.thread, std::this_thread::get_id());
    for (const auto& e : shown->events()) EXPECT_NE(e.thread, std::this_thread::get_id());
}

TEST_F(AdnetTest, AnswersComeInsideTheCallWhenTheCallerAnswers) {
    config.answer_thread = AnswerThread::Caller;
    config.network(Network::AppLovin).latency = std::chrono::seconds(30);  // latency is skipped
    start();
    JavaObject s = service(java::interstitial_service, {adapter(java::applovin_adapter)}, "Queue");
    auto loaded = request(s, "load");
    ASSERT_EQ(loaded->methods(), std::vector<std::string>{"onLoaded"});
    auto shown = request(s, "show");
    ASSERT_EQ(shown->methods(), (std::vector<std::string>{"onDisplayed", "onClosed"}));
    EXPECT_EQ(shown->events()[0].thread, std::this_thread::get_id());
}

// One fault on one kind of request: what the listener has heard when the call returns and afterwards.
struct FaultCase {
    Fault fault;
    bool on_show;
    std::vector<std::string> at_return;  // with the message of a failure after a colon
    std::vector<std::string> at_end;
    const char* thrown = nullptr;  // a part of the JavaError's cause
};

std::vector<std::string> described(const RecordingListener& l) {
    std::vector<std::string> out;
    for (const auto& e : l.events()) out.push_back(e.method + (e.message ? ":" + *e.message : ""));
    return out;
}

class FaultTest : public AdnetTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, TheServiceMisbehavesAsConfigured) {
    const FaultCase& c = GetParam();
    (c.on_show ? config.interstitial.show : config.interstitial.load) = c.fault;
    start();
    JavaObject s = service(java::interstitial_service, {adapter(java::applovin_adapter)}, "Queue");
    if (c.on_show) {
        ASSERT_TRUE(request(s, "load")->wait_for(1));
    }

    auto listener = std::make_shared<RecordingListener>(c.on_show ? java::service_show_listener
                                                                  : java::service_load_listener);
    if (c.thrown != nullptr) {
        try {
            s.call(c.on_show ? "show" : "load", listener);
            FAIL() << "no error";
        } catch (const JavaError& e) {
            EXPECT_EQ(e.class_name(), java::interstitial_service);
            EXPECT_EQ(e.member(), c.on_show ? "show" : "load");
            EXPECT_NE(e.cause().find(c.thrown), std::string::npos) << e.cause();
        }
    } else {
        s.call(c.on_show ? "show" : "load", listener);
    }
    if (!c.at_return.empty()) {
        EXPECT_EQ(described(*listener), c.at_return);
    }
    listener->wait_for(c.at_end.size(), c.at_end.empty() ? 30ms : 3s);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(described(*listener), c.at_end);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{Fault::None, false, {}, {"onLoaded"}},
        FaultCase{Fault::InsideCall, false, {"onLoaded"}, {"onLoaded"}},
        FaultCase{Fault::Twice, false, {}, {"onLoaded", "onLoadFailed:duplicate answer"}},
        FaultCase{Fault::Never, false, {}, {}},
        FaultCase{Fault::Fail, false, {}, {"onLoadFailed:simulated failure"}},
        FaultCase{Fault::Throw, false, {}, {}, "java.lang.RuntimeException: simulated failure of load"},
        FaultCase{Fault::None, true, {}, {"onDisplayed", "onClosed"}},
        FaultCase{Fault::InsideCall, true, {"onDisplayed", "onClosed"}, {"onDisplayed", "onClosed"}},
        FaultCase{Fault::Twice, true, {}, {"onDisplayed", "onDisplayFailed:duplicate answer", "onClosed"}},
        FaultCase{Fault::Never, true, {}, {}},
        FaultCase{Fault::Fail, true, {}, {"onDisplayFailed:simulated failure"}},
        FaultCase{Fault::Throw, true, {}, {}, "java.lang.RuntimeException: simulated failure of show"}),
    [](const auto& info) {
        return std::string(info.param.on_show ? "Show_" : "Load_") + std::string(fault_name(info.param.fault));
    });

TEST_F(AdnetTest, AFailedAnswerGivenTwiceIsFollowedByTheOppositeOne) {
    config.network(Network::AppLovin).fill_rate = 0.0;
    config.interstitial = {Fault::Twice, Fault::Twice};
    start();
    JavaObject s = service(java::interstitial_service, {adapter(java::applovin_adapter)}, "Queue");
    auto loaded = request(s, "load");
    ASSERT_TRUE(loaded->wait_for(2));
    EXPECT_EQ(described(*loaded), (std::vector<std::string>{"onLoadFailed:no fill from AppLovin", "onLoaded"}));
    auto shown = request(s, "show");
    ASSERT_TRUE(shown->wait_for(2));
    EXPECT_EQ(described(*shown), (std::vector<std::string>{"onDisplayFailed:no advert loaded", "onDisplayed"}));
}

TEST_F(AdnetTest, CallsOutOfOrderOrWithWrongArgumentsAreJavaErrors) {
    start();
    JavaObject al = adapter(java::applovin_adapter);
    JavaObject ready = service(java::interstitial_service, {al}, "Queue");
    JavaObject fresh = runtime.new_object(java::reward_service);
    JavaObject queue = runtime.get_static(java::rotation_type, "Queue").get<JavaObject>();
    auto show_listener = std::make_shared<RecordingListener>(java::service_show_listener);
    auto load_listener = std::make_shared<RecordingListener>(java::service_load_listener);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"load with a show listener", [&] { ready.call("load", show_listener); }, "java.lang.ClassCastException"},
        {"load with a null listener", [&] { ready.call("load", nullptr); }, "java.lang.NullPointerException"},
        {"load with a text", [&] { ready.call("load", "listener"); }, "wrong arguments"},
        {"load before init", [&] { fresh.call("load", load_listener); }, "load before init"},
        {"show before init", [&] { fresh.call("show", show_listener); }, "show before init"},
        {"requestConsent before init", [&] { fresh.call("requestConsent"); }, "requestConsent before init"},
        {"init before collectAdapter", [&] { fresh.call("init", activity()); }, "init before any collectAdapter"},
        {"init without activity", [&] { fresh.call("init", JavaObject()); }, "activity is null"},
        {"collectAdapter after init", [&] { ready.call("collectAdapter", adapter(java::startapp_adapter)); },
         "collectAdapter after init"},
        {"the same adapter twice",
         [&] {
             fresh.call("collectAdapter", al);
             fresh.call("collectAdapter", al);
         },
         "collected already"},
        {"collectAdapter of a non-adapter", [&] { fresh.call("collectAdapter", queue); }, "is not an ad adapter"},
        {"collectAdapter of an empty handle", [&] { fresh.call("collectAdapter", JavaObject()); }, "adapter is null"},
        {"collectAdapter before the adapter's init",
         [&] { fresh.call("collectAdapter", runtime.new_object(java::ironsource_adapter)); }, "before its init"},
        {"setStrategy with a name", [&] { ready.call("setStrategy", "Queue"); }, "wrong arguments"},
        {"setStrategy with an adapter", [&] { ready.call("setStrategy", al); }, "is not an AdRotationType"},
        {"init twice", [&] { ready.call("init", activity()); }, "init called twice"},
        {"adapter init without activity",
         [&] { runtime.new_object(java::ironsource_adapter).call("init", JavaObject(), "key", ""); }, "activity is null"},
        {"adapter init without credential",
         [&] { runtime.new_object(java::startapp_adapter).call("init", activity(), nullptr, ""); }, "credential"},
        {"AppLovin init without ad unit",
         [&] { runtime.new_object(java::applovin_adapter).call("init", activity(), "key", ""); }, "ad unit"},
        {"adapter init twice", [&] { al.call("init", activity(), "key", "0123456789abcdef"); }, "already initialised"},
        {"adapter load before init",
         [&] {
             runtime.new_object(java::startapp_adapter)
                 .call("load", std::make_shared<RecordingListener>(java::adapter_load_listener));
         },
         "load before init"},
        {"adapter load with a service listener", [&] { al.call("load", load_listener); }, "ClassCastException"},
        {"creating a rotation constant", [&] { runtime.new_object(java::rotation_type); }, "no public constructor"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const JavaError& e) {
            EXPECT_NE(e.cause().find(c.cause), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_TRUE(show_listener->events().empty());
    EXPECT_TRUE(load_listener->events().empty());
}

TEST_F(AdnetTest, RotationConstantsActLikeAJavaEnum) {
    start();
    const char* names[] = {"Queue", "Waterfall", "Random"};
    for (int i = 0; i < 3; ++i) {
        JavaObject constant = runtime.get_static(java::rotation_type, names[i]).get<JavaObject>();
        EXPECT_EQ(constant.call("name"), bridge::JavaValue(names[i]));
        EXPECT_EQ(constant.call("ordinal"), bridge::JavaValue(i));
        EXPECT_EQ(runtime.get_static(java::rotation_type, names[i]).get<JavaObject>(), constant);
    }
    JavaObject s = all_adapters_service(java::interstitial_service, "Random");
    EXPECT_EQ(InProcessRuntime::instance_of<MediationService>(s)->strategy(), Rotation::Random);
}

TEST_F(AdnetTest, AFailingListenerIsLoggedAndTheLibraryGoesOn) {
    start();
    JavaObject s = service(java::interstitial_service, {adapter(java::applovin_adapter)}, "Queue");
    auto mute = std::make_shared<bridge::JavaProxy>(std::string(java::service_load_listener));  // implements nothing
    s.call("load", mute);
    auto next = request(s, "load");
    ASSERT_TRUE(next->wait_for(1));
    EXPECT_EQ(next->methods(), std::vector<std::string>{"onLoaded"});
    for (int i = 0; i < 5000 && sink->lines().empty(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_EQ(sink->lines()[0].level, engine::LogLevel::Error);
    EXPECT_NE(sink->lines()[0].text.find("onLoaded"), std::string::npos) << sink->lines()[0].text;
}

TEST_F(AdnetTest, ShutdownDropsPendingRequestsAndRefusesNewOnes) {
    config.network(Network::AppLovin).latency = std::chrono::seconds(30);
    start();
    JavaObject s = service(java::interstitial_service, {adapter(java::applovin_adapter)}, "Queue");
    auto pending = request(s, "load");
    const auto before = std::chrono::steady_clock::now();
    library->shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);  // no waiting for the latency
    EXPECT_TRUE(pending->events().empty());
    EXPECT_EQ(pending.use_count(), 1) << "the library let go of the listener";
    try {
        request(s, "load");
        FAIL() << "no error";
    } catch (const JavaError& e) {
        EXPECT_NE(e.cause().find("shut down"), std::string::npos) << e.what();
    }
}

TEST_F(AdnetTest, RequestsFromManyThreadsAreEachAnsweredOnce) {
    for (auto& n : config.networks) n = {0.7, {}};
    config.worker_threads = 3;
    start();
    JavaObject s = all_adapters_service(java::interstitial_service, "Random");
    constexpr int threads = 4;
    constexpr int rounds = 100;
    std::vector<std::vector<std::shared_ptr<RecordingListener>>> loads(threads), shows(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                loads[t].push_back(request(s, "load"));
                shows[t].push_back(request(s, "show"));
            }
        });
    }
    for (auto& th : pool) th.join();
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < rounds; ++i) {
            ASSERT_TRUE(loads[t][i]->wait_for(1));
            ASSERT_TRUE(shows[t][i]->wait_for(1));
        }
    }
    std::this_thread::sleep_for(5ms);
    std::size_t displayed = 0;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < rounds; ++i) {
            EXPECT_EQ(loads[t][i]->events().size(), 1u);
            const auto m = shows[t][i]->methods();
            if (m.front() == "onDisplayed") {
                ++displayed;
                EXPECT_EQ(m, (std::vector<std::string>{"onDisplayed", "onClosed"}));
            } else {
                EXPECT_EQ(m, std::vector<std::string>{"onDisplayFailed"});
            }
        }
    }
    EXPECT_EQ(displayed, presenter.adverts().size());
}

}  // namespace
}  // namespace adnet::testing
