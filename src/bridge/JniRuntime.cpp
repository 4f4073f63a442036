#include "bridge/JniRuntime.h"

#include "bridge/JavaError.h"

#if STUNTLINE_HAVE_JNI

#include <jni.h>

#include "bridge/jni/JniImpl.h"
#include "bridge/jni/ProcessJvm.h"

// The runtime's other parts are in jni/: the process's JVM, threads, classes, calls and proxies.

namespace bridge {

using namespace jni;

// The environment variable wins over the directory built in.
std::filesystem::path java_dir() {
    auto dir = env_path("STUNTLINE_JAVA_DIR");
    return dir.empty() ? std::filesystem::path(STUNTLINE_JAVA_DIR) : dir;
}

// ---- The runtime --------------------------------------------------------------------------------------

JniRuntime::JniRuntime(const JvmSettings& settings, std::vector<std::filesystem::path> jars)
    : impl_(std::make_shared<Impl>()) {
    // Must come before anything that asks for a JNIEnv, since env() works on this pointer.
    impl_->vm = start_jvm(settings);
    JNIEnv* e = impl_->env();
    // Room for one path string a jar, plus the few other references made here.
    LocalFrame frame(e, 8 + jars.size());
    jclass reflection = e->FindClass("com/stuntline/bridge/Reflection");
    // Reported with fixed text here and below: describing an exception needs Reflection's method,
    // which init looks up later.
    if (jthrowable t = Impl::take_exception(e)) {
        (void)t;
        throw JavaError("com.stuntline.bridge.Reflection", "<class>", "the JVM's class path has no bridge jar");
    }
    jmethodID loader_for = e->GetStaticMethodID(reflection, "loaderFor", "([Ljava/lang/String;)Ljava/lang/ClassLoader;");
    if (Impl::take_exception(e) != nullptr) throw JavaError("com.stuntline.bridge.Reflection", "loaderFor", "no such method");
    jclass string_class = e->FindClass("java/lang/String");
    jobjectArray paths = e->NewObjectArray(static_cast<jsize>(jars.size()), string_class, nullptr);
    for (std::size_t i = 0; i < jars.size(); ++i) {
        // Tested here so that the error names the jar, before the loader is made.
        if (!std::filesystem::exists(jars[i])) {
            throw JavaError("", "<class path>", "no such jar: " + jars[i].string());
        }
        e->SetObjectArrayElement(paths, static_cast<jsize>(i), e->NewStringUTF(jars[i].c_str()));
        if (Impl::take_exception(e) != nullptr) throw JavaError("", "<class path>", "out of memory");
    }
    jobject loader = e->CallStaticObjectMethod(reflection, loader_for, paths);
    if (jthrowable t = Impl::take_exception(e)) {
        (void)t;
        throw JavaError("com.stuntline.bridge.Reflection", "loaderFor", "the class loader could not be made");
    }
    // init takes its own global reference to the loader, so the local one may end with this frame.
    impl_->init(e, loader);
}

// For a process that already has its runtime, as on Android. The class loader must be a reference
// valid on the calling thread; init makes its own global reference and leaves the caller's alone.
JniRuntime::JniRuntime(void* java_vm, void* class_loader) : impl_(std::make_shared<Impl>()) {
    impl_->vm = static_cast<JavaVM*>(java_vm);
    impl_->init(impl_->env(), static_cast<jobject>(class_loader));
}

// Gives up just this object's share of Impl. Live handles keep the state until the last of them is
// gone.
JniRuntime::~JniRuntime() = default;

// Constructors go through the same resolve and invoke as methods, under the name "<init>". The
// null self passed to invoke is what selects construction.
JavaObject JniRuntime::new_object_with(std::string_view class_name, std::span<const JavaValue> args) {
    constexpr std::string_view init = "<init>";
    impl_->notify(BridgeCall::Kind::NewObject, class_name, init, args);
    JNIEnv* e = impl_->env();
    auto cls = impl_->class_named(e, class_name, init);
    auto member = impl_->resolve(e, *cls, init, args);
    return impl_->invoke(e, *cls, nullptr, *member, init, args).get<JavaObject>();
}

JavaValue JniRuntime::get_static(std::string_view class_name, std::string_view field) {
    impl_->notify(BridgeCall::Kind::GetStatic, class_name, field, {});
    JNIEnv* e = impl_->env();
    auto cls = impl_->class_named(e, class_name, field);
    const std::string key = "#" + std::string(field);
    std::shared_ptr<const ClassInfo::Member> member;
    {
        std::lock_guard lock(cls->mutex);
        if (auto it = cls->members.find(key); it != cls->members.end()) member = it->second;
    }
    LocalFrame frame(e, 8);
    if (!member) {
        jstring jname = impl_->jstring_of(e, field, cls->name, field);
        auto found = static_cast<jobjectArray>(
            e->CallStaticObjectMethod(impl_->reflection, impl_->static_field_method, cls->cls, jname));
        if (jthrowable t = Impl::take_exception(e)) {
            std::string what = impl_->describe(e, t);
            constexpr std::string_view not_found = "java.lang.NoSuchFieldException: ";
            if (what.starts_with(not_found)) what.erase(0, not_found.size());
            throw JavaError(cls->name, std::string(field), what);
        }
        jobject reflected = e->GetObjectArrayElement(found, 0);
        impl_->check(e, cls->name, field);
        auto code = static_cast<jstring>(e->GetObjectArrayElement(found, 1));
        impl_->check(e, cls->name, field);
        auto made = std::make_shared<ClassInfo::Member>();
        made->field = e->FromReflectedField(reflected);
        made->result = Impl::string_of(e, code).front();
        made->is_static = true;
        ++impl_->lookups;
        std::lock_guard lock(cls->mutex);
        member = cls->members.emplace(key, std::move(made)).first->second;
    }
    const jfieldID id = member->field;
    JavaValue value;
    jclass c = cls->cls;
    if (const JniType* type = primitive_type(member->result)) {
        value = type->get_static(e, c, id);
    } else {
        jobject o = e->GetStaticObjectField(c, id);
        impl_->check(e, cls->name, field);
        value = impl_->from_jobject(e, o);
    }
    impl_->check(e, cls->name, field);
    return value;
}

// An empty function turns observing off. The old observer is swapped into seen, which is destroyed
// after the lock, so its destructor does not run under the mutex. A call that had already copied
// the old one may still report to it after this returns.
void JniRuntime::set_observer(std::function<void(const BridgeCall&)> observer) {
    auto seen = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    std::lock_guard lock(impl_->mutex);
    impl_->observer.swap(seen);
}

std::size_t JniRuntime::global_references() const { return impl_->globals.load(); }
std::size_t JniRuntime::lookups() const { return impl_->lookups.load(); }
bool JniRuntime::available() noexcept { return true; }

// Describes the process's JVM and not one runtime. The copy is made under output_mutex because the
// JVM may be printing at the same time.
JvmStatus JniRuntime::jvm_status() {
    auto& jvm = process_jvm();
    std::lock_guard lock(jvm.output_mutex);
    return jvm.status;
}

}  // namespace bridge

#else  // no JNI in this build

namespace bridge {

// Empty, so that the impl_ member has a complete type in this build too.
struct JniRuntime::Impl {};

std::filesystem::path java_dir() { return {}; }

namespace {
// Marked noreturn so that functions with a result can end in it without returning a value.
[[noreturn]] void no_jni() { throw JavaError("", "JNI_CreateJavaVM", "this build has no JNI support"); }
}  // namespace

JniRuntime::JniRuntime(const JvmSettings&, std::vector<std::filesystem::path>) { no_jni(); }
JniRuntime::JniRuntime(void*, void*) { no_jni(); }
JniRuntime::~JniRuntime() = default;
JavaObject JniRuntime::new_object_with(std::string_view, std::span<const JavaValue>) { no_jni(); }
JavaValue JniRuntime::get_static(std::string_view, std::string_view) { no_jni(); }
// This and the two counters exist to complete the class; both constructors throw, so no object is
// there to call them on.
void JniRuntime::set_observer(std::function<void(const BridgeCall&)>) {}
std::size_t JniRuntime::global_references() const { return 0; }
std::size_t JniRuntime::lookups() const { return 0; }
// Lets callers find out beforehand that constructing a runtime would throw.
bool JniRuntime::available() noexcept { return false; }
JvmStatus JniRuntime::jvm_status() { return {}; }

}  // namespace bridge

#endif
