// The car definitions and the garage stage are data the menu and the level scene build models,
// vehicles and the garage view from; these tests check what that code relies on.

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/render/RenderClasses.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoader.h"

namespace cars_test {
namespace {

using nlohmann::json;

// A missing file throws with its path and malformed text makes json::parse throw, so a broken
// asset fails the test that asked for it. The callers keep the result in a static; after a throw
// that static stays unset and the next test tries the file again.
json read_asset(const std::string& name) {
    const auto path = std::filesystem::path(STUNTLINE_ASSETS_DIR) / "cars" / name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    return json::parse(in);
}

// Parsed on first use and then shared. The reference is const, and operator[] on a const json
// needs the key to exist, so test with contains() first, or use at(), which throws, or value(),
// which takes a default.
const json& cars() {
    static const json j = read_asset("cars.json");
    return j;
}

const json& stage() {
    static const json j = read_asset("garage_stage.json");
    return j;
}

// The length must match exactly and no element is converted: [1, "2", 3] fails for n = 3, and so
// does [1, 2] . The && order keeps the element check off anything that is not an array.
bool is_numbers(const json& j, std::size_t n) {
    return j.is_array() && j.size() == n &&
           std::all_of(j.begin(), j.end(), [](const json& v) { return v.is_number(); });
}

// Checks nothing itself: j must have passed is_numbers(j, 3) or be known to hold three numbers.
glm::vec3 vec3_of(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// Accepts three or four channels, each from 0 to 1 with both ends allowed. A caller that needs an
// alpha channel must ask for the length too, as the part check does.
bool is_colour(const json& j) {
    return (is_numbers(j, 3) || is_numbers(j, 4)) &&
           std::all_of(j.begin(), j.end(), [](const json& v) { return v.get<double>() >= 0 && v.get<double>() <= 1; });
}

// Checks one part's keys and values; `where` names it in failures.
void expect_valid_part(const json& p, const std::string& where) {
    // An ASSERT in a helper leaves only the helper, so the calling test goes on to the next part.
    // Callers that need valid parts afterwards ask HasFailure().
    ASSERT_TRUE(p.is_object()) << where;
    static const std::set<std::string> required{"name",  "shape",      "position", "euler",   "scale",
                                                "color", "smoothness", "texture",  "emission"};
    static const std::set<std::string> optional{"tiling", "world_uv", "cast_shadows"};
    // Gathers the result over all required keys, so one run reports every missing key and not just
    // the first.
    bool complete = true;
    for (const auto& key : required) {
        EXPECT_TRUE(p.contains(key)) << where << " lacks \"" << key << "\"";
        complete = complete && p.contains(key);
    }
    // Catches a misspelt optional key, which would otherwise just look absent and skip its check
    // below.
    for (const auto& [key, value] : p.items())
        EXPECT_TRUE(required.count(key) || optional.count(key)) << where << " has an unknown key \"" << key << "\"";
    // The checks below index the const object directly, which is only allowed when every required
    // key is there.
    if (!complete) return;

    EXPECT_TRUE(p["name"].is_string() && !p["name"].get<std::string>().empty()) << where;
    EXPECT_TRUE(is_numbers(p["position"], 3)) << where << " position";
    EXPECT_TRUE(is_numbers(p["euler"], 3)) << where << " euler";
    // Each factor must be above zero, which rules out flattened and mirrored parts.
    EXPECT_TRUE(is_numbers(p["scale"], 3) &&
                std::all_of(p["scale"].begin(), p["scale"].end(), [](const json& v) { return v.get<double>() > 0; }))
        << where << " scale " << p["scale"];
    // is_colour alone would let three channels through; a part's colour must have four.
    EXPECT_TRUE(is_numbers(p["color"], 4) && is_colour(p["color"])) << where << " color " << p["color"];
    for (const char* key : {"smoothness", "emission"})
        EXPECT_TRUE(p[key].is_number() && p[key].get<double>() >= 0 && p[key].get<double>() <= 1)
            << where << " " << key << " " << p[key];
    // Which names the frontend generates is checked against the generator itself (TextureGenerator_test).
    EXPECT_TRUE(p["texture"].is_string()) << where << " texture " << p["texture"];
    // Tiling may be left out, but if present it needs two factors above zero. The length is tested
    // first, so the indexing stays in range.
    if (p.contains("tiling")) {
        EXPECT_TRUE(is_numbers(p["tiling"], 2) && p["tiling"][0].get<double>() > 0 && p["tiling"][1].get<double>() > 0)
            << where << " tiling";
    }
    for (const char* key : {"world_uv", "cast_shadows"})
        EXPECT_TRUE(!p.contains(key) || p[key].is_boolean()) << where << " " << key;
}

// Builds a scene of the parts the way the game does, one object with a MeshRenderer each, and loads
// it through the engine: the engine's own enumeration decides which shape names exist.
void load_as_scene(const json& parts) {
    // Needs parts that passed expect_valid_part, since name, position, euler and scale are read
    // without a test. Mesh keys are copied only where present, so an omitted optional key is
    // omitted in the scene as well.
    json objects = json::array();
    for (const auto& p : parts) {
        json mesh{{"type", "MeshRenderer"}};
        for (const char* key :
             {"shape", "color", "texture", "smoothness", "emission", "tiling", "world_uv", "cast_shadows"})
            if (p.contains(key)) mesh[key] = p[key];
        objects.push_back({{"name", p["name"]},
                           {"position", p["position"]},
                           {"euler", p["euler"]},
                           {"scale", p["scale"]},
                           {"components", json::array({mesh})}});
    }
    // The parts use no component but MeshRenderer, so the render classes are enough here. A
    // refused scene leaves as an exception, which the callers turn into a failure with
    // EXPECT_NO_THROW.
    engine::ClassRegistry registry;
    engine::register_render_classes(registry);
    (void)engine::load_scene_text(json{{"objects", objects}}.dump(), "parts.scene.json", "Parts", registry);
}

// Indexed by car number: cars 0 to 6 must have an empty name, and 7, 8 and 9 these exact texts.
// Reordering the cars in the JSON breaks the match.
const std::array<std::string, 10> kShownNames{"", "", "", "", "", "", "", "Cyber Truck", "Ferrar 124", "Lambo vembo"};

// The size is asserted before the loop because the loop indexes ten cars directly. Within a car,
// id and name are asserted before they are read as strings, while the remaining keys are only
// expected, so one run can report several gaps.
TEST(CarDefinitionsTest, TenCarsInIndexOrderWithTheGarageNames) {
    ASSERT_TRUE(cars().is_array());
    ASSERT_EQ(cars().size(), 10u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < 10; ++i) {
        const json& car = cars()[i];
        ASSERT_TRUE(car.is_object()) << "car " << i;
        ASSERT_TRUE(car.contains("id") && car["id"].is_string() && !car["id"].get<std::string>().empty())
            << "car " << i;
        // insert().second is false when the id was already in the set, that is, when an earlier
        // car uses it.
        EXPECT_TRUE(ids.insert(car["id"].get<std::string>()).second) << "car " << i << " repeats id " << car["id"];
        ASSERT_TRUE(car.contains("name") && car["name"].is_string()) << "car " << i;
        EXPECT_EQ(car["name"].get<std::string>(), kShownNames[i]) << "car " << i;
        // The garage shows `name` (empty for most cars); docs and tools call every car by its model.
        EXPECT_TRUE(car.contains("model") && car["model"].is_string() && !car["model"].get<std::string>().empty())
            << "car " << i;
        EXPECT_TRUE(car.contains("parts") && car["parts"].is_array()) << "car " << i;
        EXPECT_TRUE(car.contains("handling") && car["handling"].is_object()) << "car " << i;
    }
}

TEST(CarDefinitionsTest, EveryPartIsAMeshTheEngineLoads) {
    for (std::size_t i = 0; i < cars().size(); ++i) {
        const json& parts = cars()[i]["parts"];
        // A fresh set for each car: names must be unique within a car, while every car may have
        // its own WheelFL.
        std::set<std::string> names;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const std::string where = "car " + std::to_string(i) + " part " + std::to_string(k);
            expect_valid_part(parts[k], where);
            // Parts are found by name: the vehicle looks up its wheels, scene references need unique paths.
            if (parts[k].contains("name")) {
                // dump() works on any JSON value, so a name that is not a string is still only
                // reported by expect_valid_part and does not throw here.
                EXPECT_TRUE(names.insert(parts[k]["name"].dump()).second) << where << " repeats its name";
            }
        }
        // HasFailure() looks at the whole test so far, so after one bad part no later car is
        // loaded either. That keeps load_as_scene from indexing keys that are missing.
        if (!HasFailure()) {
            EXPECT_NO_THROW(load_as_scene(parts)) << "car " << i;
        }
    }
    ASSERT_TRUE(stage().contains("stage") && stage()["stage"].is_array());
    for (std::size_t k = 0; k < stage()["stage"].size(); ++k)
        expect_valid_part(stage()["stage"][k], "stage part " + std::to_string(k));
    // Also skipped when a car failed above, so the stage is loaded only once everything before it
    // has passed.
    if (!HasFailure()) {
        EXPECT_NO_THROW(load_as_scene(stage()["stage"]));
    }
}

TEST(CarDefinitionsTest, EachCarHasFourNamedWheelsMatchingItsHandling) {
    // The car faces +z with +x on its right; each wheel stands on the ground under its corner.
    struct Corner {
        const char* name;
        // Signs, not distances. Multiplying a wheel's x by side and z by end makes the right
        // corner positive, so one test serves all four: WheelFL at x = -0.8 gives 0.8, above 0.5,
        // while x = 0.8 gives -0.8 and fails.
        float side, end;
    };
    const std::array<Corner, 4> corners{
        {{"WheelFL", -1, 1}, {"WheelFR", 1, 1}, {"WheelRL", -1, -1}, {"WheelRR", 1, -1}}};
    for (std::size_t i = 0; i < cars().size(); ++i) {
        const json& car = cars()[i];
        // A missing radius reads as 0, and the diameter checks below then fail for a wheel of any
        // real size.
        const float radius = car["handling"].value("wheel_radius_m", 0.0f);
        for (const auto& corner : corners) {
            const std::string where = "car " + std::to_string(i) + " " + corner.name;
            auto count = std::count_if(car["parts"].begin(), car["parts"].end(),
                                       [&](const json& p) { return p.value("name", "") == corner.name; });
            // Must stop the test when the wheel is missing, because the find_if result below is
            // dereferenced without a check. It also refuses two parts of the same name.
            ASSERT_EQ(count, 1) << where;
            const json& wheel = *std::find_if(car["parts"].begin(), car["parts"].end(),
                                              [&](const json& p) { return p.value("name", "") == corner.name; });
            EXPECT_EQ(wheel.value("shape", ""), "Wheel") << where;
            const glm::vec3 position = vec3_of(wheel["position"]), scale = vec3_of(wheel["scale"]);
            EXPECT_GT(position.x * corner.side, 0.5f) << where << " is on the wrong side";
            EXPECT_GT(position.z * corner.end, 0.5f) << where << " is at the wrong end";
            // A wheel's y and z scale are its diameter: a radius of 0.35 asks for 0.70, give or
            // take 0.01. Its x scale, the width, is left free.
            EXPECT_NEAR(scale.y, 2 * radius, 0.01f) << where << " diameter against wheel_radius_m";
            EXPECT_NEAR(scale.z, 2 * radius, 0.01f) << where << " diameter against wheel_radius_m";
            // A centre one radius above y = 0 puts the bottom of the tyre at ground level.
            EXPECT_NEAR(position.y, radius, 0.01f) << where << " does not stand on the ground";
        }
    }
}

TEST(CarDefinitionsTest, HandlingFiguresArePresentAndPositive) {
    // The set works both ways: each figure must be in every car, and no car may have another. A
    // new handling figure has to be added here as well as to the JSON.
    const std::set<std::string> figures{"mass_kg",
                                        "engine_force_n",
                                        "brake_force_n",
                                        "max_speed_kmh",
                                        "max_steer_angle_deg",
                                        "wheel_radius_m",
                                        "suspension_rest_length_m",
                                        "suspension_stiffness",
                                        "damping_compression",
                                        "damping_relaxation",
                                        "friction_slip",
                                        "roll_influence",
                                        "center_of_mass_height_m"};
    for (std::size_t i = 0; i < cars().size(); ++i) {
        const json& handling = cars()[i]["handling"];
        for (const auto& key : figures) {
            ASSERT_TRUE(handling.contains(key)) << "car " << i << " lacks " << key;
            ASSERT_TRUE(handling[key].is_number()) << "car " << i << " " << key;
            const double v = handling[key].get<double>();
            EXPECT_TRUE(std::isfinite(v) && v > 0) << "car " << i << " " << key << " = " << v;
        }
        for (const auto& [key, value] : handling.items())
            EXPECT_TRUE(figures.count(key)) << "car " << i << " has an unknown figure " << key;
        EXPECT_LT(handling.value("max_steer_angle_deg", 0.0), 60) << "car " << i;
    }
}

// The garage: a car stands on the display spot and slides in and out along x at this height.
constexpr glm::vec3 kDisplaySpot{1.5f, -1, 0};
constexpr float kSlideFrom = -11, kSlideTo = 11;

struct Box3 {
    // Aligned to the world axes, with lo no greater than hi on each axis.
    glm::vec3 lo, hi;
};

// The world box around a part, whatever its rotation.
Box3 bounds_of(const json& p) {
    // Half sizes are turned about the part's centre and then moved to its position. A turned part
    // gets a box larger than itself: a unit cube turned 45 degrees about y reaches 0.707 from its
    // centre in x and z, not 0.5.
    const glm::quat q = engine::quat_from_euler(vec3_of(p["euler"]));
    const glm::vec3 c = vec3_of(p["position"]), half = vec3_of(p["scale"]) * 0.5f;
    // Starts inside out, so the first corner sets both ends.
    Box3 b{glm::vec3(1e9f), glm::vec3(-1e9f)};
    for (int k = 0; k < 8; ++k) {
        // The three bits of k pick the sign on x, y and z: k = 5 is +x, -y, +z.
        glm::vec3 corner = c + q * (half * glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1));
        b.lo = glm::min(b.lo, corner);
        b.hi = glm::max(b.hi, corner);
    }
    return b;
}

bool overlaps(const Box3& a, const Box3& b) {
    // Strict comparisons, so boxes that merely share a face do not overlap.
    return glm::all(glm::lessThan(a.lo, b.hi)) && glm::all(glm::lessThan(b.lo, a.hi));
}

// Whether the segment from a to b passes through the box (slab test).
bool segment_hits(glm::vec3 a, glm::vec3 b, const Box3& box) {
    // t0 to t1 is the stretch of the segment inside all slabs so far. If x allows 0.4 to 0.6 and y
    // allows 0.7 to 0.9, t0 becomes 0.7 and t1 stays 0.6, so the box is missed. A mere touch
    // counts as a hit, and so does starting inside the box.
    float t0 = 0, t1 = 1;
    const glm::vec3 d = b - a;
    for (int axis = 0; axis < 3; ++axis) {
        // Along this axis the segment hardly moves, so dividing by d would be useless; it is
        // either within the slab all the way or never.
        if (std::abs(d[axis]) < 1e-9f) {
            if (a[axis] < box.lo[axis] || a[axis] > box.hi[axis]) return false;
            continue;
        }
        float near = (box.lo[axis] - a[axis]) / d[axis], far = (box.hi[axis] - a[axis]) / d[axis];
        // Going in the negative direction, the segment meets the hi face first.
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return false;
    }
    return true;
}

// Corners of the space a car takes on the display spot (the longest car with a margin).
std::vector<glm::vec3> display_corners() {
    // Eight points, x from 0.4 to 2.6, y from -0.9 to 1.0 and z from -2.8 to 2.8. The lowest stay
    // 0.1 above the floor, so a sight line to them does not end on the floor and count as blocked.
    std::vector<glm::vec3> out;
    for (float x : {-1.1f, 1.1f})
        for (float y : {0.1f, 2.0f})
            for (float z : {-2.8f, 2.8f}) out.push_back(kDisplaySpot + glm::vec3(x, y, z));
    return out;
}

TEST(GarageStageTest, CameraFramesTheDisplaySpotRightOfTheMenuPanel) {
    const json& camera = stage().at("camera");
    ASSERT_TRUE(is_numbers(camera.at("position"), 3) && is_numbers(camera.at("euler"), 3));
    const float fov = camera.at("field_of_view").get<float>();
    ASSERT_TRUE(fov > 10 && fov < 120) << fov;

    const glm::vec3 eye = vec3_of(camera["position"]);
    const glm::quat q = engine::quat_from_euler(vec3_of(camera["euler"]));
    const glm::vec3 right = q * glm::vec3(1, 0, 0), up = q * glm::vec3(0, 1, 0), forward = q * glm::vec3(0, 0, 1);
    // The field of view is vertical; the horizontal tangent is widened for a 16:9 screen. At 60
    // degrees tan_v is about 0.577 and tan_h about 1.026.
    const float tan_v = std::tan(glm::radians(fov / 2)), tan_h = tan_v * 16 / 9;
    // Screen position from the top left, 0..1 on both axes, of a world point in front of the camera.
    auto screen = [&](glm::vec3 p) {
        glm::vec3 d = p - eye;
        float z = glm::dot(d, forward);
        EXPECT_GT(z, 0.3f) << "behind the camera";
        // A point straight ahead lands on (0.5, 0.5), and one whose sideways offset equals z *
        // tan_h lands on x = 1. Up is subtracted because screen y grows downwards.
        return glm::vec2(0.5f + 0.5f * glm::dot(d, right) / (z * tan_h), 0.5f - 0.5f * glm::dot(d, up) / (z * tan_v));
    };
    // The menu's panel covers the left third and its top bar the top tenth.
    for (glm::vec3 corner : display_corners()) {
        // With all corners in front of the camera, the box projects inside the outline of its
        // projected corners, so eight points answer for the whole car.
        glm::vec2 s = screen(corner);
        EXPECT_TRUE(s.x > 1.0f / 3 && s.x < 1 && s.y > 0.1f && s.y < 1)
            << "corner (" << corner.x << ", " << corner.y << ", " << corner.z << ") at (" << s.x << ", " << s.y << ")";
    }
    // The car comes in from off the screen.
    const glm::vec2 entry = screen(glm::vec3(kSlideFrom, kDisplaySpot.y + 0.7f, 0));
    // Only x matters here, and either side of the screen will do.
    EXPECT_TRUE(entry.x > 1 || entry.x < 0) << entry.x;

    const json& light = stage().at("light");
    ASSERT_TRUE(is_numbers(light.at("euler"), 3));
    EXPECT_TRUE(is_colour(light.at("color")));
    EXPECT_GT(light.at("intensity").get<double>(), 0);
    // Light travels along its turned +z axis. A y below -0.3 means it falls at more than about 17
    // degrees below the horizontal.
    EXPECT_LT((engine::quat_from_euler(vec3_of(light["euler"])) * glm::vec3(0, 0, 1)).y, -0.3f)
        << "the light must shine down";
}

TEST(GarageStageTest, TheSpotAndTheSlideLaneAreOnTheFloorAndInPlainView) {
    std::vector<Box3> boxes;
    // Kept in the order of the stage list, because the last loop uses the same index to look up
    // names.
    for (const auto& p : stage().at("stage")) boxes.push_back(bounds_of(p));

    // Something carries the car at floor height all along the lane, and nothing stands in its way.
    for (float x = kSlideFrom; x <= kSlideTo; x += 0.5f) {
        // Steps of 0.5 are exact in a float, so the loop does reach kSlideTo: 45 samples in all.
        const glm::vec3 at(x, kDisplaySpot.y, 0);
        bool carried = std::any_of(boxes.begin(), boxes.end(), [&](const Box3& b) {
            // One single box must carry the car across its width, z from -1 to 1; two narrower
            // ones side by side do not count.
            return b.lo.x <= x && x <= b.hi.x && b.lo.z <= -1 && 1 <= b.hi.z && std::abs(b.hi.y - at.y) < 0.02f;
        });
        EXPECT_TRUE(carried) << "nothing at floor height under x = " << x;
    }
    // Runs 2.5 past both ends to leave room for the car's body. It starts 0.005 above floor height
    // so the floor itself is no obstacle, but a surface higher than that is one, even though the
    // 0.02 tolerance above would accept it as carrying the car.
    const Box3 lane{glm::vec3(kSlideFrom - 2.5f, kDisplaySpot.y + 0.005f, -1.2f),
                    glm::vec3(kSlideTo + 2.5f, kDisplaySpot.y + 2.5f, 1.2f)};
    const Box3 spot{kDisplaySpot + glm::vec3(-1.1f, 0.005f, -2.8f), kDisplaySpot + glm::vec3(1.1f, 2.5f, 2.8f)};
    // The car on the spot stands exactly on the turntable.
    bool on_top = std::any_of(boxes.begin(), boxes.end(), [&](const Box3& b) {
        // Only the centre of the spot is tested, with a tolerance ten times finer than along the
        // lane.
        return b.lo.x <= kDisplaySpot.x && kDisplaySpot.x <= b.hi.x && b.lo.z <= 0 && 0 <= b.hi.z &&
               std::abs(b.hi.y - kDisplaySpot.y) < 0.002f;
    });
    EXPECT_TRUE(on_top) << "no surface at y = " << kDisplaySpot.y << " under the display spot";

    const glm::vec3 eye = vec3_of(stage()["camera"]["position"]);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const std::string name = stage()["stage"][k].value("name", "");
        EXPECT_FALSE(overlaps(boxes[k], lane)) << name << " stands in the slide lane";
        EXPECT_FALSE(overlaps(boxes[k], spot)) << name << " stands on the display spot";
        // bounds_of can be larger than a turned part, so this may report a part that only comes
        // close to a sight line. A box that encloses the camera counts as hiding the car.
        for (glm::vec3 corner : display_corners())
            EXPECT_FALSE(segment_hits(eye, corner, boxes[k])) << name << " hides the car from the camera";
    }
}

}  // namespace
}  // namespace cars_test
