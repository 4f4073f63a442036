#pragma once
// The process's one JVM: started on the first desktop runtime's demand from libjvm, loaded only then,
// and never destroyed. Its own output is taken in, so -Xcheck:jni's warnings can be counted.

#include <jni.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "bridge/JniRuntime.h"

namespace bridge::jni {

constexpr jint jni_version = JNI_VERSION_1_6;  // what every JVM and Android has

struct ProcessJvm {
    std::mutex mutex;  // guards starting it
    JavaVM* vm = nullptr;
    std::mutex output_mutex;
    JvmStatus status;
    std::string partial_line;
};

// Never destroyed: JVM threads may still print while the process exits.
ProcessJvm& process_jvm();
std::filesystem::path env_path(const char* name);
// The process's JVM, started with `settings` when none runs yet. Throws JavaError.
JavaVM* start_jvm(const JvmSettings& settings);

}  // namespace bridge::jni
