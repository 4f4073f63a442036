// The model reader on any bytes: a model comes out whose triangles all name its own vertices, or the
// file is refused with a ModelError that names it; nothing else. Bytes that start like a binary glTF
// are read as one, the rest as a text glTF.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/frontend/ModelLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const auto file = std::filesystem::temp_directory_path() /
                      ("stuntline-fuzz-model-" + std::to_string(::getpid()) + (binary ? ".glb" : ".gltf"));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const app::Model m = app::load_model(file, "Body");
        if (!m.node("Body")) std::abort();
        for (auto& n : m.nodes)
            if (n.mesh < 0 || static_cast<std::size_t>(n.mesh) >= m.meshes.size()) std::abort();
        for (auto& mesh : m.meshes) {
            for (auto i : mesh.indices)
                if (i >= mesh.vertices.size()) std::abort();
            for (auto i : mesh.low_indices)
                if (i >= mesh.vertices.size()) std::abort();
        }
    } catch (const app::ModelError& e) {
        if (std::string(e.what()).find(file.filename().string()) == std::string::npos) std::abort();  // file not named
    }
    std::filesystem::remove(file);
    return 0;
}
