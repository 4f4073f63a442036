#include "adnet/Config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adnet {
namespace {

using namespace std::chrono_literals;

TEST(Config, TheShippedFileHasSoundDefaults) {
    const Config c = Config::load(std::string(STUNTLINE_ASSETS_DIR) + "/config/adnet.json");
    EXPECT_EQ(c.answer_thread, AnswerThread::Worker);
    EXPECT_GE(c.worker_threads, 1u);
    for (const auto& n : c.networks) {
        EXPECT_GE(n.fill_rate, 0.5);
        EXPECT_LE(n.fill_rate, 1.0);
        EXPECT_GT(n.latency, 0us);
        EXPECT_LT(n.latency, 1s);
    }
    for (const RequestFaults* f : {&c.interstitial, &c.rewarded, &c.adapter}) {
        EXPECT_EQ(f->load, Fault::None);
        EXPECT_EQ(f->show, Fault::None);
    }
}

TEST(Config, MissingFieldsKeepTheirDefaultsAndEveryFaultNameIsRead) {
    const Config c = Config::parse(R"({
        "answer_thread": "caller", "seed": 12, "display_seconds": 0.5,
        "networks": {"StartApp": {"latency_seconds": 0}},
        "faults": {"interstitial": {"load": "inside_call", "show": "twice"},
                   "rewarded": {"load": "never", "show": "fail"},
                   "adapter": {"show": "throw"}}
    })",
                                   "test.json");
    const Config defaults;
    EXPECT_EQ(c.answer_thread, AnswerThread::Caller);
    EXPECT_EQ(c.seed, 12u);
    EXPECT_EQ(c.display_time, 500ms);
    EXPECT_EQ(c.network(Network::StartApp).latency, 0us);
    EXPECT_EQ(c.network(Network::StartApp).fill_rate, defaults.network(Network::StartApp).fill_rate);
    EXPECT_EQ(c.network(Network::AppLovin).latency, defaults.network(Network::AppLovin).latency);
    EXPECT_EQ(c.worker_threads, defaults.worker_threads);
    EXPECT_EQ(c.interstitial.load, Fault::InsideCall);
    EXPECT_EQ(c.interstitial.show, Fault::Twice);
    EXPECT_EQ(c.rewarded.load, Fault::Never);
    EXPECT_EQ(c.rewarded.show, Fault::Fail);
    EXPECT_EQ(c.adapter.load, Fault::None);
    EXPECT_EQ(c.adapter.show, Fault::Throw);
}

TEST(Config, ABadFileIsAnErrorNamingTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* message;  // after "bad.json: "
    };
    const std::vector<Case> cases = {
        {R"({"networks": )", "at line 1, column 14: broken JSON"},
        {"{\n  \"seed\": 1e400}", "at line 2, column 15: broken JSON: number overflow"},
        {R"([1, 2])", "(top level): must be an object"},
        {R"({"worker_thread": 2})", "worker_thread: unknown field"},
        {R"({"worker_threads": 0})", "worker_threads: must be a whole number from 1 to 16, got 0"},
        {R"({"worker_threads": 1.5})", "worker_threads: must be a whole number"},
        {R"({"answer_thread": "main"})", R"(answer_thread: must be one of "worker", "caller", got "main")"},
        {R"({"seed": -3})", "seed: must be a whole number of at least 0 or null, got -3"},
        {R"({"display_seconds": "long"})", "display_seconds: must be a number from 0 to 600"},
        {R"({"networks": {"AdMob": {}}})", "networks.AdMob: unknown field"},
        {R"({"networks": {"AppLovin": 0.9}})", "networks.AppLovin: must be an object"},
        {R"({"networks": {"AppLovin": {"fill_rate": 1.5}}})", "networks.AppLovin.fill_rate: must be a number from 0 to 1, got 1.5"},
        {R"({"networks": {"IronSource": {"latency_seconds": -1}}})", "networks.IronSource.latency_seconds: must be a number"},
        {R"({"networks": {"StartApp": {"fill": 1}}})", "networks.StartApp.fill: unknown field"},
        {R"({"faults": {"rewarded": {"load": "sometimes"}}})", "faults.rewarded.load: must be one of \"none\""},
        {R"({"faults": {"banner": {}}})", "faults.banner: unknown field"},
    };
    for (const auto& c : cases) {
        try {
            (void)Config::parse(c.text, "bad.json");
            ADD_FAILURE() << c.text << ": no error";
        } catch (const ConfigError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("bad.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.text << " gave: " << what;
        }
    }
}

TEST(Config, AMissingFileIsAnErrorNamingIt) {
    try {
        (void)Config::load("/nonexistent/adnet.json");
        FAIL() << "no error";
    } catch (const ConfigError& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/adnet.json: cannot open the file");
    }
}

}  // namespace
}  // namespace adnet
