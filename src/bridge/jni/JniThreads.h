#pragma once
// Threads and local references: any thread may call the JVM, attached on its first call and
// detached when it ends, and each call's local references end with its frame.

#include <jni.h>

#include <cstddef>

#include "bridge/JavaError.h"

namespace bridge::jni {

// This thread's environment, attaching the thread first if it is not yet. Throws JavaError.
JNIEnv* env_of(JavaVM* vm);

// Every local reference made inside lives until the frame ends.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, std::size_t capacity) : env_(env) {
        if (env_->PushLocalFrame(static_cast<jint>(capacity)) != 0) {
            env_->ExceptionClear();
            throw JavaError("", "PushLocalFrame", "out of memory");
        }
    }
    ~LocalFrame() {
        if (env_ != nullptr) env_->PopLocalFrame(nullptr);
    }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    // Ends the frame, keeping `result` as a local reference of the frame outside.
    jobject pop(jobject result) {
        JNIEnv* env = env_;
        env_ = nullptr;
        return env->PopLocalFrame(result);
    }

private:
    JNIEnv* env_;
};

}  // namespace bridge::jni
