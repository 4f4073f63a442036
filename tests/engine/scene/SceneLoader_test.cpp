/*
 * Checks how scene text becomes live objects, and how bad text is turned away. The first tests
 * hand JSON straight to load_scene_text and look at the Scene returned or the SceneError thrown.
 * The middle ones register scenes by name and load them through the engine, where the swap happens
 * in a later frame and faults reach the log or the load handle. The last ones cover children held
 * back by "deferred", partly by comparing them with a scene built whole. Probe notes its calls in
 * a journal that take_journal empties, so tests drain it before the step they watch.
 */
#include "engine/EngineFixture.h"
#include "engine/scene/SceneLoader.h"

namespace engine::test {
namespace {

class SceneLoaderTest : public EngineTest {
protected:
    // The file name given here is what SceneError::file() has to return in the broken cases.
    // Faults come out as that exception, not as a null scene.
    std::unique_ptr<Scene> load(const std::string& text) { return load_scene_text(text, "test.scene.json", "T", registry); }
};

// Root's Probe names Kid, which the text gives only further down, so a reference may point
// forward. The field decides what a path yields: "/Root/Kid" gives the object itself for other,
// but that object's Text component for caption.
TEST_F(SceneLoaderTest, EveryFieldKindAndReferenceIsSet) {
    auto scene = load(R"({"objects": [
      {"name": "Root", "tag": "Player", "position": [1, 2, 3], "euler": [0, 90, 0], "scale": [2, 2, 2],
       "components": [{"type": "Probe", "label": "main", "count": -7, "speed": 2.5, "flag": true, "note": "hi",
                       "mood": "Angry", "where": [4, 5, 6], "tint": [1, 0, 0], "other": "/Root/Kid",
                       "caption": "/Root/Kid", "items": ["/Root/Kid", "/Root"], "peer": "/Root"}],
       "children": [{"name": "Kid", "active": false, "components": [{"type": "Text", "text": "Hello"}]}]}
    ]})");
    ASSERT_EQ(scene->roots().size(), 1u);
    GameObject& root = *scene->roots()[0];
    auto* p = root.get_component<Probe>();
    // Fatal, because the lines below read through p.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(root.tag(), "Player");
    EXPECT_EQ(root.local_position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(root.local_scale(), glm::vec3(2));
    EXPECT_EQ(p->label, "main");
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->note, "hi");
    EXPECT_EQ(p->mood, Mood::Angry);
    EXPECT_EQ(p->where, glm::vec3(4, 5, 6));
    EXPECT_EQ(p->tint, glm::vec4(1, 0, 0, 1)) << "alpha defaults to 1";
    GameObject* kid = root.child(0);
    EXPECT_FALSE(kid->active_self());
    EXPECT_EQ(p->other.get(), kid);
    EXPECT_EQ(p->caption.get(), kid->get_component<Text>());
    EXPECT_EQ(p->caption->text(), "Hello");
    // The size is asserted before items[1] is read. Finding Root at index 1 shows that the list
    // keeps its order.
    ASSERT_EQ(p->items.size(), 2u);
    EXPECT_EQ(p->items[1].get(), &root);
    // peer names the very object that holds this Probe, so the component refers to itself.
    EXPECT_EQ(p->peer.get(), p);
}

// One faulty scene and the report expected for it. The members point to string literals, which
// live for the whole run.
struct BrokenCase {
    // Also turned into the test's name, so it has to be unique within the list.
    const char* what;
    const char* text;
    // Compared in full. It is a line and column when the JSON parser itself gives up, otherwise a
    // path of keys and array indices into the document, such as /objects/0/name.
    const char* where;
    // Only has to occur somewhere in the message, so the rest of the wording can change without
    // touching the case.
    const char* fault;
};

class BrokenSceneTest : public SceneLoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

// A scene that comes back reaches FAIL, and an exception of another type escapes the catch and
// fails the test as well. File and place must match exactly, the fault by substring.
TEST_P(BrokenSceneTest, IsRefusedWholeWithFilePlaceAndFault) {
    const auto& c = GetParam();
    try {
        (void)load(c.text);
        FAIL() << c.what << " was accepted";
    } catch (const SceneError& e) {
        EXPECT_EQ(e.file(), "test.scene.json");
        EXPECT_EQ(e.where(), c.where) << e.what();
        EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenSceneTest,
    ::testing::Values(
        BrokenCase{"bad JSON", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "line 2, column 16", "broken JSON"},
        BrokenCase{"no objects", R"({"things": []})", "/things", "unknown key 'things'"},
        BrokenCase{"nameless object", R"({"objects": [{"active": true}]})", "/objects/0/name", "non-empty \"name\""},
        BrokenCase{"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour",
                   "unknown key 'colour'"},
        BrokenCase{"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "/objects/0/components/0/type", "unknown component type 'Nope'"},
        BrokenCase{"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "cuont": 1}]}]})",
                   "/objects/0/components/0/cuont", "Probe has no field 'cuont'"},
        BrokenCase{"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "3"}]}]})",
                   "/objects/0/components/0/count", "expected an integer, found a text"},
        BrokenCase{"number beyond a double", "{\"objects\": [{\"name\": \"A\",\n  \"position\": [1e400, 0, 0]}]}",
                   "line 2, column 20", "number overflow parsing '1e400'"},
        BrokenCase{"number beyond a float",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": -1e39}]}]})",
                   "/objects/0/components/0/speed", "out of range"},
        BrokenCase{"unsigned overflow",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
                   "/objects/0/components/0/count", "18446744073709551615 does not fit in 32 bits"},
        BrokenCase{"int overflow",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 4294967296}]}]})",
                   "/objects/0/components/0/count", "does not fit in 32 bits"},
        BrokenCase{"unknown enum value",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Sad"}]}]})",
                   "/objects/0/components/0/mood", "'Sad' is not a value of Mood"},
        BrokenCase{"missing reference",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "/A/Missing"}]}]})",
                   "/objects/0/components/0/other", "no object at path '/A/Missing'"},
        BrokenCase{"reference without the component",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "caption": "/A"}]}]})",
                   "/objects/0/components/0/caption", "object '/A' has no Text"},
        BrokenCase{"bad array entry",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "items": ["/A", 3]}]}]})",
                   "/objects/0/components/0/items", "entry 1: expected an object path"},
        BrokenCase{"ambiguous path",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "/A/B"}],
                       "children": [{"name": "B"}, {"name": "B"}]}]})",
                   "/objects/0/components/0/other", "ambiguous"},
        BrokenCase{"class-wide field",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "shared_count": 1}]}]})",
                   "/objects/0/components/0/shared_count", "class-wide"},
        BrokenCase{"binding to a missing handler",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Button",
                       "onClick": [{"target": "/A", "component": "Probe", "handler": "pong"}]}]}]})",
                   "/objects/0/components/1/onClick", "Probe has no handler 'pong'"},
        BrokenCase{"binding argument of the wrong type",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Button",
                       "onClick": [{"target": "/A", "component": "Probe", "handler": "take_int", "arg": true}]}]}]})",
                   "/objects/0/components/1/onClick", "argument of Probe.take_int: expected an integer"},
        BrokenCase{"collider scaled to 0",
                   R"({"objects": [{"name": "A", "scale": [1, 0, 1], "components": [{"type": "BoxCollider"}]}]})",
                   "/objects/0/components/0", "BoxCollider on /A, which is scaled to 0"},
        BrokenCase{"body under a parent scaled to 0",
                   R"({"objects": [{"name": "A", "scale": [0, 0, 0], "children": [{"name": "B",
                       "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]}]}]})",
                   "/objects/0/children/0/components/0", "SphereCollider on /A/B, which is scaled to 0"},
        BrokenCase{"binding argument missing",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Button",
                       "onClick": [{"target": "/A", "component": "Probe", "handler": "take_text"}]}]}]})",
                   "/objects/0/components/1/onClick", "takes a text argument"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "bad JSON"
        // becomes bad_JSON. The cast below is needed because std::isalnum is undefined for
        // negative char values.
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Objects nested `depth` levels deep: a root, its child, its grandchild, ...
std::string nested_scene(std::size_t depth) {
    // A depth of 2 gives {"objects": [{"name": "N", "children": [{"name": "N", "children":
    // []}]}]}. Loops are used instead of recursion, so building 20000 levels costs the test no
    // stack.
    std::string text = R"({"objects": [)";
    for (std::size_t i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (std::size_t i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST_F(SceneLoaderTest, NestingIsRefusedPastTheDepthLimitWithoutGoingDeepFirst) {
    auto scene = load(nested_scene(max_scene_depth));
    const GameObject* deepest = scene->roots()[0].get();
    // The root is level 1, so 99 steps down reach level 100, the deepest one allowed.
    for (std::size_t level = 1; level < max_scene_depth; ++level) deepest = deepest->child(0);
    EXPECT_EQ(deepest->child_count(), 0u);

    // 101 levels is the smallest depth refused. 20000 must give the very same place and message,
    // which shows that the loader stops at the first level too many instead of going to the
    // bottom, where recursion could exhaust the stack.
    for (std::size_t depth : {max_scene_depth + 1, std::size_t{20000}}) {
        try {
            (void)load(nested_scene(depth));
            // Not fatal, so the second depth is still tried when the first is wrongly accepted.
            ADD_FAILURE() << depth << " levels were accepted";
        } catch (const SceneError& e) {
            std::string place = "/objects/0";
            // /objects/0 is level 1, so adding /children/0 a hundred times names level 101, the
            // first object past the limit.
            for (std::size_t level = 1; level <= max_scene_depth; ++level) place += "/children/0";
            EXPECT_EQ(e.where(), place);
            EXPECT_EQ(e.fault(), "objects nest deeper than 100 levels");
        }
    }
}

// Loads by name through a running engine, unlike SceneLoaderTest, which hands over the text
// directly.
class SceneLoadingTest : public EngineTest {};

// Holding activation back separates reading a scene from switching to it, so both stages can be
// seen on the handle.
TEST_F(SceneLoadingTest, BackgroundLoadWaitsUntilActivationIsAllowed) {
    add_scene("A", R"({"objects": [{"name": "InA"}]})");
    add_scene("B", R"({"objects": [{"name": "InB"}]})");
    open_scene("A");
    auto op = engine->load_scene_async("B");
    op->set_allow_activation(false);
    // Ten frames give the read time to finish. After that progress rests at 0.9 and A stays active
    // for as long as activation is not allowed.
    frames(10);
    EXPECT_EQ(engine->active_scene_name(), "A");
    EXPECT_FALSE(op->is_done());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "loaded, waiting for activation";
    op->set_allow_activation(true);
    // One frame is enough for the switch, since the scene has already been read.
    frames(1);
    EXPECT_EQ(engine->active_scene_name(), "B");
    EXPECT_TRUE(op->is_done());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    // B replaces A and is not added beside it.
    EXPECT_EQ(engine->find_path("/InA"), nullptr);
    EXPECT_NE(engine->find_path("/InB"), nullptr);
}

TEST_F(SceneLoadingTest, AMissingOrBrokenSceneIsAClearErrorAndTheActiveSceneStays) {
    add_scene("A", R"({"objects": [{"name": "InA"}]})");
    add_scene("Broken", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    open_scene("A");
    // An unknown name is found out at once: load_scene returns false and the async handle has
    // failed before a frame passes.
    EXPECT_FALSE(engine->load_scene("GamePlay"));
    EXPECT_EQ(last_log(), "cannot load scene 'GamePlay': no scene of that name in the build (scenes: A, Broken)");
    auto op = engine->load_scene_async("GamePlay");
    EXPECT_TRUE(op->failed());
    op->set_allow_activation(true);  // harmless on a failed load

    // This name exists, so the fault comes out when the text is read. Two frames pass before the
    // handle is checked.
    auto broken = engine->load_scene_async("Broken");
    frames(2);
    EXPECT_TRUE(broken->failed());
    EXPECT_NE(broken->error().find("unknown component type 'Nope'"), std::string::npos);
    EXPECT_EQ(engine->active_scene_name(), "A");
    EXPECT_NE(engine->find_path("/InA"), nullptr);
}

// The scene is loaded over itself, so the old and the new Probe are both labelled "a" and only the
// order of the journal tells them apart.
TEST_F(SceneLoadingTest, APlainLoadReplacesTheSceneAtTheNextFrame) {
    add_scene("A", R"({"objects": [{"name": "P", "components": [{"type": "Probe", "label": "a"}]}]})");
    open_scene("A");
    // Drops what opening the scene noted, so the check after load_scene starts from an empty
    // journal.
    take_journal();
    ASSERT_TRUE(engine->load_scene("A"));
    // load_scene has only taken the request; no hook runs before the next frame.
    EXPECT_TRUE(take_journal().empty());
    // Kept to compare addresses. The frame below destroys the object, so nothing may be read
    // through this pointer afterwards.
    GameObject* old = engine->find_path("/P");
    frames(1);
    EXPECT_NE(engine->find_path("/P"), old);
    auto j = take_journal();
    // Guards the indexing below. The old Probe has to be disabled and destroyed before the new one
    // wakes.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ(j[0], "a:on_disable");
    EXPECT_EQ(j[1], "a:on_destroy");
    EXPECT_EQ(j[2], "a:awake");
}

// start_first_scene is given no name, so it has to find the scene from the build itself.
TEST_F(SceneLoadingTest, TheFirstSceneOfTheBuildStarts) {
    add_scene("Startup", R"({"objects": [{"name": "Splash"}]})");
    ASSERT_TRUE(engine->start_first_scene());
    frames(1);
    EXPECT_EQ(engine->active_scene_name(), "Startup");
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// "deferred" objects: their children are built from the compiled file when first needed, and
// nothing a behaviour can see differs from building them with the scene.
class DeferredChildrenTest : public EngineTest {
protected:
    // A root that refers into the held-back part, and a held-back part whose objects refer to each
    // other and out of it.
    static std::string scene(bool deferred) {
        // The key is spliced in between two raw strings, so the two variants are otherwise
        // identical. References cross the border both ways: Root's items point to Holder and
        // Start, while A's peer and B's other point back to Root. A also names its sibling B,
        // which comes later in the file, and Deep adds a level below a held-back child.
        return std::string(R"({"objects": [
          {"name": "Root", "components": [{"type": "Probe", "label": "root", "items": ["/Holder", "/Holder/Start"]}]},
          {"name": "Holder", "active": false, )") + (deferred ? R"("deferred": true, )" : "") + R"("children": [
            {"name": "A", "components": [{"type": "Probe", "label": "a", "other": "/Holder/B", "peer": "/Root"}]},
            {"name": "Start", "components": [{"type": "Probe", "label": "start"}]},
            {"name": "B", "components": [{"type": "Probe", "label": "b", "other": "/Root"}],
             "children": [{"name": "Deep", "components": [{"type": "Text", "text": "deep"}]}]}]}
        ]})";
    }
    // What switching the holder on does and leaves, as a behaviour sees it.
    std::vector<std::string> switch_on(bool deferred) {
        add_scene("S", scene(deferred));
        open_scene("S");
        // Drops the hooks that ran on opening, since only the effects of set_active are to be
        // compared.
        take_journal();
        GameObject* holder = engine->find_path("/Holder");
        // Start is already built here because Root refers to it, yet Holder still counts as
        // deferred.
        EXPECT_EQ(holder->children_deferred(), deferred);
        holder->set_active(true);
        // Taken before a frame runs. Hooks put off until the frame would land further down the
        // list and break the comparison.
        std::vector<std::string> seen = take_journal();
        for (auto& c : holder->children()) seen.push_back(c->path());
        auto* a = at<Probe>("/Holder/A");
        // If A is missing, this notes "wrong" instead of crashing, so the failure shows up in the
        // compared lists.
        seen.push_back(a && a->other.get() == engine->find_path("/Holder/B") ? "a.other ok" : "a.other wrong");
        seen.push_back(a && a->peer.get() == at<Probe>("/Root") ? "a.peer ok" : "a.peer wrong");
        frames(1);
        for (auto& j : take_journal()) seen.push_back(j);
        return seen;
    }
};

TEST_F(DeferredChildrenTest, SwitchingOnBuildsTheChildrenInTheSameCallExactlyAsAWholeSceneWouldHave) {
    const auto whole = switch_on(false);
    // The second run needs a fresh engine, so that nothing left by the first one mixes in.
    make_engine();
    const auto deferred = switch_on(true);
    EXPECT_EQ(deferred, whole);
    // Two empty journals would be equal too; this makes sure that hooks were really noted.
    EXPECT_NE(std::find(whole.begin(), whole.end(), "b:awake"), whole.end());
}

TEST_F(DeferredChildrenTest, OnlyWhatIsReferredToFromOutsideIsBuiltUntilAChildIsLookedUp) {
    add_scene("S", scene(true));
    open_scene("S");
    take_journal();
    GameObject* holder = engine->find_path("/Holder");
    auto* root = at<Probe>("/Root");
    ASSERT_EQ(root->items.size(), 2u);
    EXPECT_EQ(root->items[1]->name(), "Start") << "referred to from outside: built with the scene";
    EXPECT_TRUE(holder->children_deferred());
    // A search for a type that does not occur below Holder has to be answered without building the
    // children.
    EXPECT_TRUE(engine->find_components(*registry.find("Image")).empty()) << "no Image below: nothing is built";
    EXPECT_TRUE(holder->children_deferred());
    // Root, A, Start and B carry the 4 Probes. A and B exist only once Holder's children are
    // built, so this search has to build them.
    EXPECT_EQ(engine->find_components(*registry.find("Probe")).size(), 4u) << "Probes below: built to be found";
    EXPECT_FALSE(holder->children_deferred());
    EXPECT_EQ(holder->child_count(), 3u);
    // Start was created before A, but the file lists it second, hence index 1.
    EXPECT_EQ(holder->child(1), root->items[1].get()) << "the one built early keeps its place";
    EXPECT_EQ(engine->find_path("/Holder/B/Deep")->get_component<Text>()->text(), "deep");
    EXPECT_FALSE(engine->find_path("/Holder/A")->active_in_hierarchy());
    EXPECT_TRUE(take_journal().empty()) << "looked up, not switched on: no hook runs";
}

// Deferring puts off the building, not the checking: Bad's reference is resolved at load although
// Holder is inactive and its children are held back.
TEST_F(DeferredChildrenTest, ABrokenDeferredChildRefusesTheWholeFileAtLoad) {
    add_scene("S", R"({"objects": [{"name": "Holder", "active": false, "deferred": true, "children": [
        {"name": "Fine"}, {"name": "Bad", "components": [{"type": "Probe", "other": "/Nowhere"}]}]}]})");
    EXPECT_FALSE(engine->load_scene("S"));
    EXPECT_THAT(last_log(), ::testing::HasSubstr("/objects/0/children/1/components/0/other"));
    EXPECT_THAT(last_log(), ::testing::HasSubstr("no object at path '/Nowhere'"));
    // Registers the same name again with another text. The number 1 is not taken for true.
    add_scene("S", R"({"objects": [{"name": "Holder", "deferred": 1}]})");
    EXPECT_FALSE(engine->load_scene("S"));
    EXPECT_THAT(last_log(), ::testing::HasSubstr("/objects/0/deferred: expected a boolean, found an integer"));
}

// Root's reference makes Early exist before its sibling. Once destroyed, it must not come back
// when Holder's children are built from the file, which still lists it.
TEST_F(DeferredChildrenTest, AChildBuiltEarlyAndDestroyedStaysGoneAndReferencesToItReadEmpty) {
    add_scene("S", R"({"objects": [
      {"name": "Root", "components": [{"type": "Probe", "label": "root", "other": "/Holder/Early"}]},
      {"name": "Holder", "active": false, "deferred": true, "children": [
        {"name": "Early"}, {"name": "Late", "components": [{"type": "Probe", "label": "late", "other": "/Holder/Early"}]}]}
    ]})");
    open_scene("S");
    engine->destroy(*engine->find_path("/Holder/Early"));
    // Lets the destruction finish before Holder is switched on.
    frames(1);
    GameObject* holder = engine->find_path("/Holder");
    holder->set_active(true);
    // The file lists two children; without Early, Late moves up to index 0.
    ASSERT_EQ(holder->child_count(), 1u);
    EXPECT_EQ(holder->child(0)->name(), "Late");
    // The target was valid at load and is gone now, so the reference reads as null and is not
    // treated as a fault.
    EXPECT_EQ(at<Probe>("/Holder/Late")->other.get(), nullptr);
}

}  // namespace
}  // namespace engine::test
