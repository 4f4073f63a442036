#pragma once
// The JNI runtime's shared state and its handles, for the files that make up the runtime:
// JniClasses.cpp (the bridge's classes and the class cache), JniCalls.cpp (choosing and calling a
// member, converting values) and JniProxies.cpp (C++ objects behind Java interfaces).

#include <jni.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "bridge/JavaError.h"
#include "bridge/JavaObject.h"
#include "bridge/JavaProxy.h"
#include "bridge/JavaText.h"
#include "bridge/JniRuntime.h"
#include "bridge/jni/JniThreads.h"
#include "bridge/jni/JniTypes.h"

namespace bridge {

namespace jni {

using Observer = std::function<void(const BridgeCall&)>;

struct ClassInfo {
    std::string name;
    jclass cls;  // a global reference
    std::mutex mutex;
    // The chosen overload or field by name and argument kinds ("load(Pcom.example.Listener)", "#Queue").
    struct Member {
        jmethodID method = nullptr;
        jfieldID field = nullptr;
        char result = 'V';
        std::string params;  // one JNI letter a parameter
        bool is_static = false;
    };
    std::map<std::string, std::shared_ptr<const Member>, std::less<>> members;
};

struct ProxyBox;

}  // namespace jni

using jni::ClassInfo;
using jni::Observer;
using jni::ProxyBox;
using jni::env_of;

struct JniRuntime::Impl : std::enable_shared_from_this<Impl> {
    JavaVM* vm = nullptr;
    jobject loader = nullptr;
    jmethodID load_class = nullptr;
    jclass class_class = nullptr, string_class = nullptr, runtime_exception = nullptr;
    jmethodID class_get_name = nullptr;
    jclass reflection = nullptr, native_proxy = nullptr, object_class = nullptr, system = nullptr;
    jmethodID resolve_method = nullptr, static_field_method = nullptr, describe_method = nullptr, create_proxy = nullptr;
    jmethodID method_get_name = nullptr, method_get_declaring_class = nullptr, identity_hash_code = nullptr;
    struct Box {
        jclass cls = nullptr;
        jmethodID value_of = nullptr;  // static valueOf(primitive)
        jmethodID value = nullptr;     // xxxValue()
    };
    Box boxes[jni::primitive_count];  // in the order of jni::primitive_types
    [[nodiscard]] const Box& box(char letter) const { return boxes[jni::primitive_index(letter)]; }

    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ClassInfo>, std::less<>> classes;
    // The Java proxy of each C++ proxy while Java keeps it, so that passing one twice gives Java the
    // same object: a weak reference, and the box it owns.
    struct LiveProxy {
        jweak java;
        const ProxyBox* box;
    };
    std::map<const JavaProxy*, LiveProxy> proxies;
    std::shared_ptr<const Observer> observer;
    std::atomic<std::size_t> globals{0};
    std::atomic<std::size_t> lookups{0};

    ~Impl();

    JNIEnv* env() const { return env_of(vm); }

    jobject global(JNIEnv* env, jobject local) {
        jobject g = env->NewGlobalRef(local);
        if (g == nullptr) throw JavaError("", "NewGlobalRef", "out of memory");
        ++globals;
        return g;
    }
    void release(jobject ref) noexcept {
        if (ref == nullptr) return;
        try {
            env()->DeleteGlobalRef(ref);
            --globals;
        } catch (...) {
            // A thread that cannot attach any more (the process is ending) leaves the reference to the JVM.
        }
    }

    // The pending Java exception, cleared; null when there is none.
    static jthrowable take_exception(JNIEnv* env) {
        if (!env->ExceptionCheck()) return nullptr;
        jthrowable t = env->ExceptionOccurred();
        env->ExceptionClear();
        return t;
    }
    std::string describe(JNIEnv* env, jthrowable t) {
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(reflection, describe_method, t));
        if (take_exception(env) != nullptr || text == nullptr) return "java.lang.Throwable";
        return string_of(env, text);
    }
    // Throws the pending Java exception, if any, as a JavaError of `cls.member`.
    void check(JNIEnv* env, std::string_view cls, std::string_view member) {
        if (jthrowable t = take_exception(env)) throw JavaError(std::string(cls), std::string(member), describe(env, t));
    }

    static std::string string_of(JNIEnv* env, jstring s) {
        const jsize n = env->GetStringLength(s);
        std::u16string text(static_cast<std::size_t>(n), u'\0');
        env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(text.data()));
        return utf8_of(text);
    }
    jstring jstring_of(JNIEnv* env, std::string_view s, std::string_view cls, std::string_view member) {
        const auto text = utf16_of(s);
        jstring j = env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
        check(env, cls, member);
        return j;
    }

    void init(JNIEnv* env, jobject class_loader);
    jclass system_class(JNIEnv* env, const char* name);
    jclass loaded_class(JNIEnv* env, const char* name);

    std::shared_ptr<ClassInfo> class_named(JNIEnv* env, std::string_view name, std::string_view member);
    std::shared_ptr<ClassInfo> class_of(JNIEnv* env, jobject object);
    std::shared_ptr<const ClassInfo::Member> resolve(JNIEnv* env, ClassInfo& cls, std::string_view name,
                                                     std::span<const JavaValue> args);
    JavaValue invoke(JNIEnv* env, ClassInfo& cls, jobject self, const ClassInfo::Member& m, std::string_view name,
                     std::span<const JavaValue> args);

    jvalue to_jvalue(JNIEnv* env, const JavaValue& v, char letter, std::string_view cls, std::string_view member);
    jobject to_jobject(JNIEnv* env, const JavaValue& v, std::string_view cls, std::string_view member);
    JavaValue from_jobject(JNIEnv* env, jobject o);
    // A Java proxy was collected: its C++ proxy no longer has one.
    void forget_proxy(JNIEnv* env, const ProxyBox& box);

    void notify(BridgeCall::Kind kind, std::string_view cls, std::string_view member, std::span<const JavaValue> args) {
        std::shared_ptr<const Observer> seen;
        {
            std::lock_guard lock(mutex);
            seen = observer;
        }
        if (seen) (*seen)(BridgeCall{kind, std::string(cls), std::string(member), {args.begin(), args.end()}});
    }
};

namespace jni {

// A handle: a global reference to the object and the class it belongs to.
class JniObject final : public ObjectRef {
public:
    JniObject(std::shared_ptr<JniRuntime::Impl> impl, std::shared_ptr<ClassInfo> cls, jobject ref)
        : impl_(std::move(impl)), cls_(std::move(cls)), ref_(ref) {}
    ~JniObject() override { impl_->release(ref_); }
    JniObject(const JniObject&) = delete;
    JniObject& operator=(const JniObject&) = delete;

    const std::string& class_name() const override { return cls_->name; }

    JavaValue call(std::string_view method, std::span<const JavaValue> args) override {
        impl_->notify(BridgeCall::Kind::Call, cls_->name, method, args);
        JNIEnv* env = impl_->env();
        auto member = impl_->resolve(env, *cls_, method, args);
        return impl_->invoke(env, *cls_, ref_, *member, method, args);
    }

    [[nodiscard]] jobject ref() const noexcept { return ref_; }
    [[nodiscard]] const ClassInfo& info() const noexcept { return *cls_; }
    [[nodiscard]] const JniRuntime::Impl* owner() const noexcept { return impl_.get(); }

private:
    std::shared_ptr<JniRuntime::Impl> impl_;
    std::shared_ptr<ClassInfo> cls_;
    jobject ref_;
};

// What a Java proxy holds: the C++ object and the runtime that converts its calls.
struct ProxyBox {
    std::shared_ptr<JavaProxy> proxy;
    std::weak_ptr<JniRuntime::Impl> runtime;
};

const JniObject* jni_object(const JavaValue& v, const JniRuntime::Impl* owner, std::string_view cls,
                            std::string_view member);
// One letter a kind of argument, as Reflection.resolve reads them.
char kind_of(const JavaValue& v);

// The natives of com.stuntline.bridge.NativeProxy.
jobject JNICALL proxy_invoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args);
void JNICALL proxy_release(JNIEnv* env, jclass, jlong handle);

}  // namespace jni
}  // namespace bridge
