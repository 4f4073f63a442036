#pragma once
// The JNI backend of the Java bridge: classes, objects and interfaces of a real Java VM.
//
// A process has one JVM. On the desktop the first JniRuntime starts it (JNI_CreateJavaVM from libjvm,
// loaded only then, so a game that never asks for Java needs none) with the bridge's own jar on its
// class path; on a device the runtime is given the JavaVM of the process and the application's class
// loader. Each desktop runtime has a class loader of its own over the jars it is given, so tests can
// put a fake library in place of the real one in the same JVM.
//
// Handles are global references, released with their last JavaObject. Calls by method name choose the
// public overload that fits the argument kinds; the choice is made once per class, name and kinds and
// cached. A JavaProxy passed as an argument becomes a java.lang.reflect.Proxy whose calls reach the
// C++ object on whatever Java thread makes them, also inside the call that passed it. Any thread may
// call: a thread is attached on its first call and detached when it ends. Every call runs in a local
// frame of its own, and a Java exception becomes a JavaError naming the Java class and message.
//
// Its parts: jni/ProcessJvm (the one JVM), jni/JniThreads (attaching threads, local frames),
// jni/JniClasses, jni/JniCalls and jni/JniProxies (the runtime's state in jni/JniImpl.h), JavaText (UTF-16).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/JavaRuntime.h"

namespace bridge {

struct JvmSettings {
    // libjvm.so; empty: $STUNTLINE_LIBJVM, then $JAVA_HOME/lib/server/libjvm.so, then the build's JDK.
    std::filesystem::path libjvm;
    // The bridge's own jar (NativeProxy, Reflection, the player class); empty: java_dir() /
    // "stuntline-bridge.jar".
    std::filesystem::path bridge_jar;
    // -Xcheck:jni: the JVM checks every JNI call; its warnings are counted (jni_warnings()).
    bool check_jni = false;
    std::vector<std::string> options;  // further options, e.g. "-Xmx64m"
};

// The folder of the project's jars: $STUNTLINE_JAVA_DIR, or the build's java/ folder.
[[nodiscard]] std::filesystem::path java_dir();

// What the process's JVM has been through.
struct JvmStatus {
    int created = 0;              // JVMs this process created: never more than 1
    double start_seconds = 0;     // how long JNI_CreateJavaVM took
    std::size_t jni_warnings = 0;  // warnings of -Xcheck:jni ("WARNING in native method", local refs)
    std::vector<std::string> output;  // the JVM's own output lines (its warnings among them)
};

class JniRuntime final : public JavaRuntime {
public:
    // Desktop: starts the process's JVM with `settings` if it is not running yet (a later runtime's
    // settings are then not used), and loads classes from `jars`, in order, then the bridge's jar.
    // Throws JavaError when libjvm, the bridge's jar or the JVM cannot be had.
    JniRuntime(const JvmSettings& settings, std::vector<std::filesystem::path> jars);
    // Device: `java_vm` is the process's JavaVM*, `class_loader` a jobject of the application's class
    // loader (a local or global reference; the runtime keeps its own).
    JniRuntime(void* java_vm, void* class_loader);
    ~JniRuntime() override;
    JniRuntime(const JniRuntime&) = delete;
    JniRuntime& operator=(const JniRuntime&) = delete;

    JavaObject new_object_with(std::string_view class_name, std::span<const JavaValue> args) override;
    JavaValue get_static(std::string_view class_name, std::string_view field) override;
    void set_observer(std::function<void(const BridgeCall&)> observer) override;

    // Global references this runtime holds now: handles, classes and its cache.
    [[nodiscard]] std::size_t global_references() const;
    // Overloads and fields looked up so far (each once).
    [[nodiscard]] std::size_t lookups() const;

    // False when this build has no JNI support (the constructors then throw).
    [[nodiscard]] static bool available() noexcept;
    [[nodiscard]] static JvmStatus jvm_status();

    struct Impl;  // shared with the handles and proxies, which may outlive the runtime

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace bridge
