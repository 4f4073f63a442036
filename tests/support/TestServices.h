#pragma once
// The test implementation of every platform service, together: what a headless engine in a test or a
// benchmark runs with. Everything the game asks of the platform is recorded for the test to read.
//
//     engine::TestServices platform;
//     engine::Engine engine(registry, platform.services(), catalog, {true});

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/platform/Services.h"

namespace engine {

struct TestServices {
    Log log;
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    MemoryPrefStore prefs;
    SwitchNetwork network;
    RecordingBrowser browser;
    RecordingAnalytics analytics;
    RecordingAudio audio;

    TestServices() { log.add_sink(capture); }
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    [[nodiscard]] Services services(std::string app_identifier = "com.stuntline.test") {
        return {log, prefs, network, browser, analytics, audio, std::move(app_identifier)};
    }
};

}  // namespace engine
