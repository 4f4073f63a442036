#if STUNTLINE_HAVE_JNI

#include "bridge/jni/JniThreads.h"

#include "bridge/jni/ProcessJvm.h"

namespace bridge::jni {

namespace {

// Detaches a thread the bridge attached when the thread ends. The thread that started the JVM is
// attached by that and stays so, like any thread the JVM made.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
thread_local Attachment attachment;

}  // namespace

JNIEnv* env_of(JavaVM* vm) {
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), jni_version);
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) throw JavaError("", "GetEnv", "the JVM does not offer JNI 1.6");
    JavaVMAttachArgs args{jni_version, const_cast<char*>("stuntline-native"), nullptr};
#ifdef __ANDROID__
    const jint attached = vm->AttachCurrentThread(&env, &args);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK) throw JavaError("", "AttachCurrentThread", "the thread could not be attached");
    attachment.vm = vm;
    return env;
}

}  // namespace bridge::jni

#endif
