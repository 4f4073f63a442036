// The cars' models: the shipped files load and fit the cars' physics, bad files are refused with the
// file named, and the window falls back to the stand-in shapes.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FrontendRun.h"
#include "app/frontend/ModelLoader.h"
#include "engine/render/MeshBuilder.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The shipped assets, not fixtures, so a change to a car's model or to cars.json is checked here
// directly.
const fs::path kModels = fs::path(STUNTLINE_ASSETS_DIR) / "cars" / "models";
// Each name is looked up twice, as a node in the model and as a part in cars.json, so the two
// files have to spell it alike.
constexpr const char* kWheels[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

// Of a mesh's triangles, the share whose corners run the way the built-in shapes' do for the side
// their normals face: the rest would be culled from the outside.
float share_facing_out(const std::vector<engine::MeshVertex>& v, const std::vector<std::uint32_t>& ix) {
    // The cross product of two edges gives the side the winding faces, and its dot product with
    // the corners' summed normals is positive when both agree. The sum is not normalised, since
    // callers use just its sign and whether it is zero.
    auto facing = [](const std::vector<engine::MeshVertex>& v, const auto& ix, std::size_t i) {
        glm::vec3 n = glm::cross(v[ix[i + 1]].position - v[ix[i]].position, v[ix[i + 2]].position - v[ix[i]].position);
        return glm::dot(n, v[ix[i]].normal + v[ix[i + 1]].normal + v[ix[i + 2]].normal);
    };
    // A built-in box sets the expected sign, so the check follows the engine's own winding order
    // instead of assuming clockwise or counter-clockwise.
    const engine::MeshData box = engine::MeshBuilder::build(engine::MeshShape::Box);
    const float sign = facing(box.vertices, box.indices, 0) > 0 ? 1.0f : -1.0f;
    int out = 0, n = 0;
    for (std::size_t i = 0; i + 2 < ix.size(); i += 3) {
        const float f = facing(v, ix, i);
        // A triangle without area, or with normals at right angles to its face, has no side to
        // judge and counts neither for nor against.
        if (f == 0) continue;
        ++n;
        out += f * sign > 0;
    }
    // With nothing to judge the share is 0, so an empty mesh fails the caller's threshold instead
    // of passing unseen.
    return n ? static_cast<float>(out) / static_cast<float>(n) : 0.0f;
}

TEST(CarModelsTest, EveryCarHasABodyAndFourWheelsWhereItsPhysicsPutsThem) {
    auto cars = nlohmann::json::parse(std::ifstream(fs::path(STUNTLINE_ASSETS_DIR) / "cars" / "cars.json"));
    // Pins the number of cars: with an empty list the loop below would check nothing and still
    // pass. Adding a car means changing this number.
    ASSERT_EQ(cars.size(), 10u);
    for (auto& car : cars) {
        const std::string id = car["id"];
        SCOPED_TRACE(id);
        Model m = load_model(kModels / (id + ".glb"), "Body");
        ASSERT_TRUE(m.node("Body"));
        const float radius = car["handling"]["wheel_radius_m"];
        // Gathered over all the car's meshes, so one fitting vertex anywhere is enough.
        bool glows = false, glass = false;
        for (auto& mesh : m.meshes) {
            // A few stray triangles are tolerated: 29 wrong ones in 1000 still pass, 40 do not.
            EXPECT_GT(share_facing_out(mesh.vertices, mesh.indices), 0.97f) << "faces wound inside out";
            // The low-detail index list has to be a real saving and, by the next check, still draw
            // something.
            EXPECT_LT(mesh.low_indices.size(), mesh.indices.size());
            EXPECT_FALSE(mesh.low_indices.empty());
            for (auto& v : mesh.vertices) {
                glows = glows || v.uv.y > 0.5f;
                glass = glass || (v.uv.x > 0.9f && v.color.r < 0.35f);
            }
        }
        EXPECT_TRUE(glows) << "no lamp glows";
        if (id != "buggy") {  // the buggy is open: a cage
            EXPECT_TRUE(glass) << "no dark glossy glass";
        }
        for (const char* name : kWheels) {
            SCOPED_TRACE(name);
            const ModelNode* wheel = m.node(name);
            ASSERT_TRUE(wheel);
            // Stays at the origin if cars.json has no part of this name; the side check at the end
            // of the loop then fails, because its product is 0.
            glm::vec3 part(0);
            for (auto& p : car["parts"])
                if (p["name"] == name) part = {p["position"][0], p["position"][1], p["position"][2]};
            EXPECT_LT(glm::distance(glm::vec3(wheel->local[3]), part), 1e-3f);
            // The tyre's tread is the wheel's radius from the axle, and the rim faces out on both sides.
            const ModelMesh& mesh = m.meshes[static_cast<std::size_t>(wheel->mesh)];
            // The axle runs along x, so the distance is taken in the y-z plane: a vertex at y 0.3,
            // z 0.4 reaches 0.5. For a radius of 0.35 the farthest vertex may lie between 0.315
            // and 0.385.
            float reach = 0;
            for (auto& v : mesh.vertices) reach = std::max(reach, glm::length(glm::vec2(v.position.y, v.position.z)));
            EXPECT_NEAR(reach, radius, radius * 0.1f);
            // The wheel's own x axis has to point to the side it is mounted on: at x = -0.8 an
            // axis of -1 gives 0.8 and passes, while an unturned axis of 1 gives -0.8 and fails.
            EXPECT_GT(wheel->local[0].x * part.x, 0) << "the wheel's face is towards the car";
        }
    }
}

TEST(CarModelsTest, BadFilesAreRefusedNamingTheFileAndTheFault) {
    test::ScratchDir dir("car-models");
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(dir.path() / name, std::ios::binary) << bytes;
        return dir.path() / name;
    };
    std::ifstream real(kModels / "hatchback.glb", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(real)), {});
    // Guards the truncated case below: had the model failed to open, its half would be an empty
    // file and test something else.
    ASSERT_GT(bytes.size(), 1000u);
    // One triangle, in a node that is not the body.
    const std::string no_body = R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"name": "Wheel", "mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 0}}]}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "buffers": [{"byteLength": 36, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}]})";
    struct Case {
        fs::path file;
        std::string fault;
    } cases[] = {
        {dir.path() / "missing.glb", "no such file"},
        {write("noise.glb", "this is not a model at all"), ""},
        {write("cut.glb", bytes.substr(0, bytes.size() / 2)), ""},
        {write("nobody.gltf", no_body), "no node named \"Body\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        try {
            (void)load_model(c.file, "Body");
            // Records the failure without leaving the loop, so the remaining files are still
            // tried.
            ADD_FAILURE() << "loaded";
        } catch (const ModelError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file.filename().string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    // Without the need for a body, the triangle is a model.
    EXPECT_EQ(load_model(dir.path() / "nobody.gltf").nodes.size(), 1u);
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and the test would run on.
#define NEED_XVFB() \
    if (!test::have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)"

TEST(CarModelsTest, TheWindowDrawsTheModelOrElseTheStandInShapes) {
    NEED_XVFB();
    const glm::ivec3 magenta(255, 0, 255);
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken model file" : "the hatchback's model");
        test::ScratchDir dir(broken ? "car-model-broken" : "car-model");
        const fs::path assets = test::fixture_assets("car_model", dir.path());
        // Neither the stream nor copy_file below creates missing folders.
        fs::create_directories(assets / "cars" / "models");
        if (broken) std::ofstream(assets / "cars" / "models" / "hatchback.glb") << "glTF but not really";
        else fs::copy_file(kModels / "hatchback.glb", assets / "cars" / "models" / "hatchback.glb");
        const fs::path shot = dir.path() / "shot.png";
        auto r = test::run_stuntline("--assets " + assets.string() + " --windowed 640x360 --frames 3 --screenshot " +
                                         shot.string(),
                                     dir.path() / "data", true);
        // Holds for the broken file too: a model that cannot be read must not stop the program.
        ASSERT_EQ(r.code, 0) << r.output;
        auto pic = test::load_png(shot);
        ASSERT_TRUE(pic) << r.output;
        // Counted over the whole picture, so the result does not depend on where the car stands.
        // At 640x360 the 2000 pixels asked for below are just under one percent.
        const int stand_in = pic->count_near(magenta, 40, 0, 0, pic->width, pic->height);
        if (broken) {
            EXPECT_NE(r.output.find("hatchback.glb"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("stand-in"), std::string::npos) << r.output;
            EXPECT_GT(stand_in, 2000);
        } else {
            EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
            EXPECT_EQ(stand_in, 0);
            // The yellow paint shows.
            EXPECT_GT(pic->count_near(test::rgb8(0.95f, 0.7f, 0.1f), 70, 0, 0, pic->width, pic->height), 2000);
        }
    }
}

}  // namespace
}  // namespace app
