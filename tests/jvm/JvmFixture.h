#pragma once
// The JNI runtime on the build's JDK, with -Xcheck:jni on: every test process starts its JVM once, and
// a warning of the JVM's checks fails the test that caused it.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bridge/JniRuntime.h"

namespace bridge {
inline void PrintTo(const JavaValue& v, std::ostream* os) { *os << to_string(v); }
}  // namespace bridge

namespace jvm_test {

inline std::filesystem::path jar(const std::string& name) {
    return std::filesystem::path(STUNTLINE_JAVA_DIR) / (name + ".jar");
}

inline bridge::JvmSettings checked_settings() {
    bridge::JvmSettings settings;
    settings.check_jni = true;
    return settings;
}

// Fails the test when the JVM's checks warned while it ran.
class JniWarningsCheck {
public:
    JniWarningsCheck() : before_(bridge::JniRuntime::jvm_status().jni_warnings) {}
    ~JniWarningsCheck() {
        auto status = bridge::JniRuntime::jvm_status();
        EXPECT_EQ(status.jni_warnings, before_) << "-Xcheck:jni warned; the JVM's last line: "
                                                << (status.output.empty() ? "" : status.output.back());
    }

private:
    std::size_t before_;
};

}  // namespace jvm_test
