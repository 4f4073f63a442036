#if STUNTLINE_HAVE_JNI

#include "bridge/jni/ProcessJvm.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bridge/JavaError.h"

namespace bridge::jni {

ProcessJvm& process_jvm() {
    static auto* jvm = new ProcessJvm;
    return *jvm;
}

std::filesystem::path env_path(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

namespace {

void take_jvm_output(std::string_view text) {
    auto& jvm = process_jvm();
    std::lock_guard lock(jvm.output_mutex);
    jvm.partial_line += text;
    for (auto end = jvm.partial_line.find('\n'); end != std::string::npos; end = jvm.partial_line.find('\n')) {
        std::string line = jvm.partial_line.substr(0, end);
        jvm.partial_line.erase(0, end + 1);
        if (line.find("WARNING in native method") != std::string::npos ||
            line.find("WARNING: JNI local refs") != std::string::npos) {
            ++jvm.status.jni_warnings;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
        if (jvm.status.output.size() < 1000) jvm.status.output.push_back(std::move(line));
    }
}

// Everything the JVM prints comes here ("vfprintf" option), so its warnings can be counted.
extern "C" jint JNICALL jvm_vfprintf(FILE*, const char* format, va_list args) {
    char buffer[4096];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n > 0) take_jvm_output(std::string_view(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1)));
    return n;
}

std::filesystem::path find_libjvm(const JvmSettings& settings) {
    if (!settings.libjvm.empty()) return settings.libjvm;
    if (auto p = env_path("STUNTLINE_LIBJVM"); !p.empty()) return p;
    if (auto home = env_path("JAVA_HOME"); !home.empty() && std::filesystem::exists(home / "lib/server/libjvm.so")) {
        return home / "lib/server/libjvm.so";
    }
    return STUNTLINE_LIBJVM;
}

std::filesystem::path find_bridge_jar(const JvmSettings& settings) {
    if (!settings.bridge_jar.empty()) return settings.bridge_jar;
    return java_dir() / "stuntline-bridge.jar";
}

std::size_t jvm_output_lines() {
    auto& jvm = process_jvm();
    std::lock_guard lock(jvm.output_mutex);
    return jvm.status.output.size();
}

std::atomic<bool> jvm_starting{false};

extern "C" void JNICALL jvm_abort() {
    if (!jvm_starting.load()) return;  // a JVM that dies later says so itself
    std::fputs("stuntline: Java bridge: the JVM failed while starting and ends the game; its message above says why "
               "(its options come from the game, JAVA_TOOL_OPTIONS and _JAVA_OPTIONS)\n",
               stderr);
    std::fflush(stderr);
}

// What a JNI_CreateJavaVM that returned `result` says went wrong: the JVM's own lines since the start
// began, and what the code means.
std::string start_failure(jint result, std::size_t output_before) {
    std::string said;
    {
        auto& jvm = process_jvm();
        std::lock_guard lock(jvm.output_mutex);
        for (std::size_t i = output_before; i < jvm.status.output.size(); ++i) {
            const std::string& line = jvm.status.output[i];
            if (line.empty() || line.starts_with("Picked up ")) continue;
            said += (said.empty() ? "" : "; ") + line;
        }
    }
    std::string meaning;
    switch (result) {
        case JNI_EINVAL: meaning = "an option it does not accept"; break;
        case JNI_ENOMEM: meaning = "not enough memory"; break;
        case JNI_EVERSION: meaning = "it does not offer JNI 1.6"; break;
        case JNI_EEXIST: meaning = "a JVM already runs in this process"; break;
        default: meaning = "JNI error " + std::to_string(result); break;
    }
    const std::string where = " (options come from the game, JAVA_TOOL_OPTIONS and _JAVA_OPTIONS)";
    if (said.empty()) return meaning + (result == JNI_EINVAL ? where : "");
    return said + " (" + meaning + ")" + (result == JNI_EINVAL ? where : "");
}

using CreateJavaVm = jint(JNICALL*)(JavaVM**, void**, void*);
using GetCreatedJavaVms = jint(JNICALL*)(JavaVM**, jsize, jsize*);

}  // namespace

JavaVM* start_jvm(const JvmSettings& settings) {
#ifdef __ANDROID__
    // The app's process has its runtime already; the device constructor takes it.
    (void)settings;
    throw JavaError("", "JNI_CreateJavaVM", "no JVM is started on Android: give the runtime the process's JavaVM");
#else
    auto& jvm = process_jvm();
    std::lock_guard lock(jvm.mutex);
    if (jvm.vm != nullptr) return jvm.vm;

    const auto libjvm = find_libjvm(settings);
    void* lib = dlopen(libjvm.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) throw JavaError("", "JNI_CreateJavaVM", "cannot load " + libjvm.string() + ": " + dlerror());
    auto create = reinterpret_cast<CreateJavaVm>(dlsym(lib, "JNI_CreateJavaVM"));
    auto created = reinterpret_cast<GetCreatedJavaVms>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
    if (create == nullptr || created == nullptr) {
        throw JavaError("", "JNI_CreateJavaVM", libjvm.string() + " is not a JVM library");
    }
    // A host program may have started one already: a process can have only one.
    JavaVM* existing = nullptr;
    jsize count = 0;
    if (created(&existing, 1, &count) == JNI_OK && count > 0) return jvm.vm = existing;

    const auto jar = find_bridge_jar(settings);
    if (!std::filesystem::exists(jar)) throw JavaError("", "JNI_CreateJavaVM", "the bridge's jar is missing: " + jar.string());
    // -Xrs: the game keeps its own signals (Ctrl-C), the JVM installs no handlers for them. A small
    // serial heap: the library needs little, and a game should not reserve a quarter of the machine.
    std::vector<std::string> texts = {"-Djava.class.path=" + jar.string(), "-Xrs", "-XX:+UseSerialGC", "-Xmx128m"};
    if (settings.check_jni) texts.emplace_back("-Xcheck:jni");
    texts.insert(texts.end(), settings.options.begin(), settings.options.end());
    std::vector<JavaVMOption> options;
    for (auto& t : texts) options.push_back({t.data(), nullptr});
    options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&jvm_vfprintf)});
    // Some faults of its options (two collectors chosen, an agent that will not load) make the JVM
    // end the process from inside its start; it calls this hook first, so the player learns why.
    options.push_back({const_cast<char*>("abort"), reinterpret_cast<void*>(&jvm_abort)});
    JavaVMInitArgs args{};
    args.version = jni_version;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;

    const auto began = std::chrono::steady_clock::now();
    const std::size_t output_before = jvm_output_lines();
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jvm_starting.store(true);
    const jint result = create(&vm, reinterpret_cast<void**>(&env), &args);
    jvm_starting.store(false);
    if (result != JNI_OK) throw JavaError("", "JNI_CreateJavaVM", "the JVM did not start: " + start_failure(result, output_before));
    {
        std::lock_guard out(jvm.output_mutex);
        ++jvm.status.created;
        jvm.status.start_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    return jvm.vm = vm;
#endif
}

}  // namespace bridge::jni

#endif
