// Starting the game on the JVM bridge when the JVM cannot be had: the real binary, each way the
// start can go wrong. The game says what is missing or wrong, ends with 1, and leaves the save as it
// was, closed.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/RunBinary.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Log.h"
#include "engine/platform/SqlitePrefStore.h"
#include "jvm/JvmFixture.h"

namespace {

namespace fs = std::filesystem;

// The file of the C library this test runs on: a real shared library that is no JVM.
std::string libc_path() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&std::fclose), &info) == 0 || info.dli_fname == nullptr) return "";
    return info.dli_fname;
}

class BridgeStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("stuntline-bridge-start-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(BridgeStartTest, AJvmThatCannotBeHadIsNamedAndTheSaveIsLeftClosed) {
    const fs::path random_bytes = dir_ / "random.so";
    {
        std::mt19937 gen(28);
        std::ofstream out(random_bytes, std::ios::binary);
        for (int i = 0; i < 16384; ++i) out.put(static_cast<char>(gen()));
    }
    const fs::path no_jars = dir_ / "no-jars";
    fs::create_directories(no_jars);
    const fs::path bridge_only = dir_ / "bridge-only";
    fs::create_directories(bridge_only);
    fs::copy_file(jvm_test::jar("stuntline-bridge"), bridge_only / "stuntline-bridge.jar");
    const std::string libc = libc_path();
    ASSERT_FALSE(libc.empty());

    struct Case {
        std::string env;
        std::vector<std::string> said;  // each must be in the output
    };
    const Case cases[] = {
        {"STUNTLINE_LIBJVM=/nowhere/libjvm.so", {"cannot load /nowhere/libjvm.so"}},
        {"STUNTLINE_LIBJVM=/etc/passwd", {"cannot load /etc/passwd"}},
        {"STUNTLINE_LIBJVM=" + libc, {libc + " is not a JVM library"}},
        {"STUNTLINE_LIBJVM=" + random_bytes.string(), {"cannot load " + random_bytes.string()}},
        {"STUNTLINE_JAVA_DIR=" + no_jars.string(), {"the bridge's jar is missing: " + (no_jars / "stuntline-bridge.jar").string()}},
        {"STUNTLINE_JAVA_DIR=" + bridge_only.string(), {"no such jar: " + (bridge_only / "stuntline-adnet.jar").string()}},
        // Refused: JNI_CreateJavaVM returns.
        {"JAVA_TOOL_OPTIONS=-XX:+BogusOption", {"Unrecognized VM option 'BogusOption'", "an option it does not accept"}},
        // The JVM ends the process from inside its start (the game asks for the serial collector).
        {"JAVA_TOOL_OPTIONS=-XX:+UseParallelGC",
         {"Multiple garbage collectors selected", "the JVM failed while starting and ends the game"}},
    };
    const fs::path data = dir_ / "data";
    const fs::path store_file = engine::pref_store_path(data);
    fs::create_directories(data);
    {
        engine::Log log;
        engine::SqlitePrefStore store(store_file, log);
        store.write("Coins", 4321);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        const auto run = app::run_binary_in(data, "--headless --bridge jvm --frames 1", "", c.env);
        EXPECT_EQ(run.code, 1) << run.out;
        for (const auto& s : c.said) EXPECT_NE(run.out.find(s), std::string::npos) << "not said: " << s << "\n" << run.out;
        EXPECT_FALSE(fs::exists(store_file.string() + "-wal"));
        EXPECT_FALSE(fs::exists(store_file.string() + "-shm"));
        engine::Log log;
        engine::SqlitePrefStore store(store_file, log);
        EXPECT_EQ(store.read("Coins"), 4321);
    }
    // And with nothing wrong, the same save starts on the JVM.
    const auto fine = app::run_binary_in(data, "--headless --bridge jvm --frames 1");
    EXPECT_EQ(fine.code, 0) << fine.out;
}

}  // namespace
