/*
 * Gives engine tests a complete engine without a screen, advanced one virtual frame at a time. The
 * fixture registers the engine's classes and a probe behaviour, then builds the engine over
 * recording services and a scene catalogue. A test writes a scene as JSON, opens it, runs frames
 * and checks the journal, the captured log or the components it finds by path. Probes reach the
 * journal through a static pointer, so the fixture sets it before making the engine and clears it
 * only after the engine is gone.
 */
#pragma once
// A headless engine with recording services and a small probe behaviour, for the engine's own tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/ui/UiElements.h"
#include "support/TestServices.h"

namespace engine::test {

enum class Mood { Calm = 0, Angry = 1 };

// Records what happens to it in a shared journal: "name:hook".
class Probe : public Behaviour {
public:
    // Shared by all probes and owned by the fixture. While it is null, records are dropped.
    static inline std::vector<std::string>* journal = nullptr;
    static inline std::int32_t shared_count = 0;

    std::string label = "probe";
    std::int32_t count = 0;
    float speed = 0;
    bool flag = false;
    std::string note;
    Mood mood = Mood::Calm;
    glm::vec3 where{0};
    glm::vec4 tint{1};
    Ref<GameObject> other;
    Ref<Text> caption;
    std::vector<Ref<GameObject>> items;
    Ref<Probe> peer;
    std::string last_arg;

    // The label is read at the moment of the call, so changing it in a scene or a test changes the
    // prefix of later entries.
    void record(const std::string& what) {
        if (journal) journal->push_back(label + ":" + what);
    }
    void awake() override { record("awake"); }
    void on_enable() override { record("on_enable"); }
    void on_disable() override { record("on_disable"); }
    void start() override { record("start"); }
    void update() override { record("update"); }
    void late_update() override { record("late_update"); }
    void on_destroy() override { record("on_destroy"); }
    void on_application_pause(bool paused) override { record(paused ? "pause" : "resume"); }

    void ping() { record("ping"); ++count; }
    // Throws out of a handler without recording anything, for tests of how the engine deals with a
    // failing one.
    void fail() { throw std::runtime_error("probe failure"); }
    void take_int(std::int32_t x) { last_arg = std::to_string(x); record("int " + last_arg); }
    // Unlike the other handlers, the journal entry leaves out the value; it is found in last_arg
    // with six decimals, so 1.5 reads "1.500000".
    void take_float(float x) { last_arg = std::to_string(x); record("float"); }
    void take_bool(bool x) { last_arg = x ? "true" : "false"; record("bool " + last_arg); }
    void take_text(std::string x) { last_arg = x; record("text " + x); }
    void take_mood(Mood m) { last_arg = m == Mood::Calm ? "Calm" : "Angry"; record("mood " + last_arg); }
    // A null object is accepted and recorded as "object null".
    void take_object(GameObject* g) { last_arg = g ? g->name() : "null"; record("object " + last_arg); }
};

inline void register_probe(ClassRegistry& r) {
    // The names and numbers must agree with the enum itself, because scenes and handlers refer to
    // moods through this table.
    r.add_enum<Mood>("Mood", {{"Calm", 0}, {"Angry", 1}});
    r.add<Probe>("Probe")
        .field("label", &Probe::label)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("flag", &Probe::flag)
        .field("note", &Probe::note)
        .field("mood", &Probe::mood)
        .field("where", &Probe::where)
        .field("tint", &Probe::tint)
        .field("other", &Probe::other)
        .field("caption", &Probe::caption)
        .field("items", &Probe::items)
        .field("peer", &Probe::peer)
        .static_field("shared_count", &Probe::shared_count)
        .handler("ping", &Probe::ping)
        .handler("fail", &Probe::fail)
        .handler("take_int", &Probe::take_int)
        .handler("take_float", &Probe::take_float)
        .handler("take_bool", &Probe::take_bool)
        .handler("take_text", &Probe::take_text)
        .handler("take_mood", &Probe::take_mood)
        .handler("take_object", &Probe::take_object);
}

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        register_engine_classes(registry);
        register_probe(registry);
        Probe::journal = &journal;
        // A static outlives the test that changed it, so it is reset here to keep tests in one
        // process independent.
        Probe::shared_count = 0;
        // A directory of its own; a parameterised test's name has a '/' and would make two levels.
        std::string pattern = (std::filesystem::temp_directory_path() / "stuntline-engine-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the string holds the real directory name
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
        dir = pattern;
        make_engine();
    }
    ~EngineTest() override {
        // The journal is declared after the engine and would be destroyed before it. Resetting the
        // engine by hand first means that hooks run during its teardown still find a live journal.
        engine.reset();
        Probe::journal = nullptr;
        std::filesystem::remove_all(dir);
    }

    void make_engine(bool deterministic = true) {
        // Destroys the old engine before the new one is built. The assignment alone would
        // construct the new one first, and two engines would briefly share the same services.
        engine.reset();
        engine = std::make_unique<Engine>(registry,
                                          platform.services(),
                                          catalog, Engine::Options{deterministic});
        engine->time().set_target_frame_rate(30);
    }

    // Writes a scene file and adds it to the catalogue.
    void add_scene(const std::string& name, const std::string& json) {
        auto path = dir / (name + ".scene.json");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a scene load can read it.
        std::ofstream(path) << json;
        // Adding a name again overwrites the file but keeps the single catalogue entry.
        for (auto& [n, p] : catalog.scenes)
            if (n == name) return;
        catalog.scenes.emplace_back(name, path);
    }
    // Loads the scene plainly and runs the frame that activates it.
    void open_scene(const std::string& name) {
        // A failed assertion leaves only this helper, not the calling test, which goes on without
        // the scene.
        ASSERT_TRUE(engine->load_scene(name)) << last_log();
        engine->run_virtual_frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->run_virtual_frame();
    }
    std::string last_log() const {
        auto l = capture->last(1);
        return l.empty() ? "" : l[0].text;
    }
    template <class T>
    T* at(const std::string& path) {
        // An unknown path gives null, so tests should check the pointer when the object may be
        // absent.
        GameObject* g = engine->find_path(path);
        return g ? g->get_component<T>() : nullptr;
    }
    // Hands over the entries so far and leaves an empty journal, so the next call returns only
    // what happened in between.
    std::vector<std::string> take_journal() { return std::exchange(journal, {}); }

    ClassRegistry registry;
    TestServices platform;
    // These references point into the platform object, so it must stay declared before them.
    Log& log = platform.log;
    std::shared_ptr<CaptureSink>& capture = platform.capture;
    RecordingBrowser& browser = platform.browser;
    RecordingAudio& audio = platform.audio;
    SceneCatalog catalog;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> journal;
    std::filesystem::path dir;
};

}  // namespace engine::test
