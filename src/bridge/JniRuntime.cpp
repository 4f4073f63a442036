#include "bridge/JniRuntime.h"

#include "bridge/JavaError.h"

#if STUNTLINE_HAVE_JNI

#include <dlfcn.h>
#include <jni.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "bridge/JavaProxy.h"
#include "bridge/JavaText.h"

namespace bridge {

namespace {

using Observer = std::function<void(const BridgeCall&)>;
constexpr jint jni_version = JNI_VERSION_1_6;  // what every JVM and Android has

// ---- The process's JVM ---------------------------------------------------------------------------

struct ProcessJvm {
    std::mutex mutex;  // guards starting it
    JavaVM* vm = nullptr;
    std::mutex output_mutex;
    JvmStatus status;
    std::string partial_line;
};

// Never destroyed: JVM threads may still print while the process exits.
ProcessJvm& process_jvm() {
    static auto* jvm = new ProcessJvm;
    return *jvm;
}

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

std::filesystem::path env_path(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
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

// ---- Threads ---------------------------------------------------------------------------------------

// Detaches a thread the bridge attached when the thread ends. The thread that started the JVM is
// attached by that and stays so, like any thread the JVM made.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
thread_local Attachment attachment;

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

}  // namespace

// ---- The runtime's shared state ---------------------------------------------------------------------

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
        char letter;
    };
    Box boxes[8];  // Boolean, Integer, Long, Float, Double, Short, Byte, Character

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

namespace {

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
                            std::string_view member) {
    const auto& object = v.get<JavaObject>();
    auto* jni = dynamic_cast<const JniObject*>(object.ref().get());
    if (jni == nullptr || jni->owner() != owner) {
        throw JavaError(std::string(cls), std::string(member), "an argument is an object of another runtime");
    }
    return jni;
}

// One letter a kind of argument, as Reflection.resolve reads them.
char kind_of(const JavaValue& v) {
    if (v.is_null()) return 'N';
    if (v.is<bool>()) return 'Z';
    if (v.is<std::int32_t>()) return 'I';
    if (v.is<std::int64_t>()) return 'J';
    if (v.is<float>()) return 'F';
    if (v.is<double>()) return 'D';
    if (v.is<std::string>()) return 'S';
    if (v.is<JavaObject>()) return 'O';
    return 'P';
}

void throw_into_java(JNIEnv* env, jclass exception, const char* message) {
    if (env->ExceptionCheck()) return;  // one is on its way already
    env->ThrowNew(exception, message);
}

// Object's own methods on a proxy: answered by identity, without the C++ object.
jobject object_method(JNIEnv* env, JniRuntime::Impl& impl, const std::string& name, jobject proxy, jobjectArray args,
                      const std::string& interface_name) {
    jvalue v{};
    if (name == "equals") {
        jobject other = env->GetObjectArrayElement(args, 0);
        impl.check(env, interface_name, name);
        v.z = env->IsSameObject(proxy, other);
        jobject out = env->CallStaticObjectMethodA(impl.boxes[0].cls, impl.boxes[0].value_of, &v);
        impl.check(env, interface_name, name);
        return out;
    }
    const jint hash = env->CallStaticIntMethod(impl.system, impl.identity_hash_code, proxy);
    impl.check(env, interface_name, name);
    if (name == "hashCode") {
        v.i = hash;
        jobject out = env->CallStaticObjectMethodA(impl.boxes[1].cls, impl.boxes[1].value_of, &v);
        impl.check(env, interface_name, name);
        return out;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(hash));
    return impl.jstring_of(env, "proxy of " + interface_name + "@" + hex, interface_name, name);
}

jobject JNICALL proxy_invoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args) {
    jclass handler_class = env->GetObjectClass(self);
    const jfieldID handle_field = env->GetFieldID(handler_class, "handle", "J");
    if (handle_field == nullptr) return nullptr;  // NoSuchFieldError is on its way
    auto* box = reinterpret_cast<ProxyBox*>(env->GetLongField(self, handle_field));
    env->DeleteLocalRef(handler_class);
    auto impl = box->runtime.lock();
    if (!impl) {
        throw_into_java(env, env->FindClass("java/lang/IllegalStateException"), "the Java bridge's runtime is gone");
        return nullptr;
    }
    const std::string& interface_name = box->proxy->interface_name();
    try {
        const jsize n = args != nullptr ? env->GetArrayLength(args) : 0;
        LocalFrame frame(env, 8 + static_cast<std::size_t>(n));
        auto jname = static_cast<jstring>(env->CallObjectMethod(method, impl->method_get_name));
        impl->check(env, interface_name, "invoke");
        const std::string name = JniRuntime::Impl::string_of(env, jname);
        jobject declaring = env->CallObjectMethod(method, impl->method_get_declaring_class);
        impl->check(env, interface_name, name);
        if (env->IsSameObject(declaring, impl->object_class)) {
            return frame.pop(object_method(env, *impl, name, proxy, args, interface_name));
        }
        std::vector<JavaValue> values;
        values.reserve(static_cast<std::size_t>(n));
        for (jsize i = 0; i < n; ++i) {
            jobject element = env->GetObjectArrayElement(args, i);
            impl->check(env, interface_name, name);
            values.push_back(impl->from_jobject(env, element));
            env->DeleteLocalRef(element);
        }
        JavaValue result = box->proxy->invoke(name, std::span<const JavaValue>(values));
        jobject out = impl->to_jobject(env, result, interface_name, name);
        return frame.pop(out);
    } catch (const std::exception& e) {
        throw_into_java(env, impl->runtime_exception, e.what());
    } catch (...) {
        throw_into_java(env, impl->runtime_exception, "exception in the native proxy");
    }
    return nullptr;
}

void JNICALL proxy_release(JNIEnv* env, jclass, jlong handle) {
    auto* box = reinterpret_cast<ProxyBox*>(handle);
    if (auto impl = box->runtime.lock()) impl->forget_proxy(env, *box);
    delete box;
}

}  // namespace

JniRuntime::Impl::~Impl() {
    // A runtime whose JVM never started (no libjvm, no bridge jar, options the JVM refused) holds
    // nothing, and there is no JVM to ask for this thread's environment.
    if (vm == nullptr) return;
    try {
        JNIEnv* e = env();
        for (auto& [name, info] : classes) e->DeleteGlobalRef(info->cls);
        for (jobject g : {loader, static_cast<jobject>(class_class), static_cast<jobject>(string_class),
                          static_cast<jobject>(runtime_exception), static_cast<jobject>(reflection),
                          static_cast<jobject>(native_proxy), static_cast<jobject>(object_class),
                          static_cast<jobject>(system)}) {
            if (g != nullptr) e->DeleteGlobalRef(g);
        }
        for (auto& b : boxes) {
            if (b.cls != nullptr) e->DeleteGlobalRef(b.cls);
        }
        for (auto& [cpp, live] : proxies) e->DeleteWeakGlobalRef(live.java);
    } catch (...) {
        // The process is ending: the JVM keeps them.
    }
}

jclass JniRuntime::Impl::system_class(JNIEnv* e, const char* name) {
    jclass local = e->FindClass(name);
    check(e, name, "<class>");
    auto g = static_cast<jclass>(global(e, local));
    e->DeleteLocalRef(local);
    return g;
}

jclass JniRuntime::Impl::loaded_class(JNIEnv* e, const char* name) {
    jstring jname = jstring_of(e, name, name, "<class>");
    jobject local = e->CallObjectMethod(loader, load_class, jname);
    if (jthrowable t = take_exception(e)) {
        throw JavaError(name, "<class>", "the bridge's own class is missing (" + describe(e, t) + ")");
    }
    auto g = static_cast<jclass>(global(e, local));
    e->DeleteLocalRef(local);
    e->DeleteLocalRef(jname);
    return g;
}

void JniRuntime::Impl::init(JNIEnv* e, jobject class_loader) {
    LocalFrame frame(e, 32);
    loader = global(e, class_loader);
    jclass loader_class = e->FindClass("java/lang/ClassLoader");
    check(e, "java.lang.ClassLoader", "<class>");
    load_class = e->GetMethodID(loader_class, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    check(e, "java.lang.ClassLoader", "loadClass");
    class_class = system_class(e, "java/lang/Class");
    class_get_name = e->GetMethodID(class_class, "getName", "()Ljava/lang/String;");
    check(e, "java.lang.Class", "getName");
    string_class = system_class(e, "java/lang/String");
    runtime_exception = system_class(e, "java/lang/RuntimeException");

    struct BoxName {
        const char* cls;
        const char* value_of;
        const char* value;
        const char* value_sig;
        char letter;
    };
    const BoxName names[8] = {
        {"java/lang/Boolean", "(Z)Ljava/lang/Boolean;", "booleanValue", "()Z", 'Z'},
        {"java/lang/Integer", "(I)Ljava/lang/Integer;", "intValue", "()I", 'I'},
        {"java/lang/Long", "(J)Ljava/lang/Long;", "longValue", "()J", 'J'},
        {"java/lang/Float", "(F)Ljava/lang/Float;", "floatValue", "()F", 'F'},
        {"java/lang/Double", "(D)Ljava/lang/Double;", "doubleValue", "()D", 'D'},
        {"java/lang/Short", nullptr, "shortValue", "()S", 'S'},
        {"java/lang/Byte", nullptr, "byteValue", "()B", 'B'},
        {"java/lang/Character", nullptr, "charValue", "()C", 'C'},
    };
    for (int i = 0; i < 8; ++i) {
        boxes[i].cls = system_class(e, names[i].cls);
        boxes[i].letter = names[i].letter;
        if (names[i].value_of != nullptr) boxes[i].value_of = e->GetStaticMethodID(boxes[i].cls, "valueOf", names[i].value_of);
        check(e, names[i].cls, "valueOf");
        boxes[i].value = e->GetMethodID(boxes[i].cls, names[i].value, names[i].value_sig);
        check(e, names[i].cls, names[i].value);
    }

    // The bridge's own classes come through the loader: on a device FindClass on a native thread
    // sees only the system's classes.
    reflection = loaded_class(e, "com.stuntline.bridge.Reflection");
    native_proxy = loaded_class(e, "com.stuntline.bridge.NativeProxy");
    resolve_method = e->GetStaticMethodID(reflection, "resolve",
                                          "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;[Ljava/lang/Class;)"
                                          "[Ljava/lang/Object;");
    check(e, "com.stuntline.bridge.Reflection", "resolve");
    static_field_method =
        e->GetStaticMethodID(reflection, "staticField", "(Ljava/lang/Class;Ljava/lang/String;)[Ljava/lang/Object;");
    check(e, "com.stuntline.bridge.Reflection", "staticField");
    describe_method = e->GetStaticMethodID(reflection, "describe", "(Ljava/lang/Throwable;)Ljava/lang/String;");
    check(e, "com.stuntline.bridge.Reflection", "describe");
    create_proxy = e->GetStaticMethodID(native_proxy, "create", "(Ljava/lang/Class;J)Ljava/lang/Object;");
    check(e, "com.stuntline.bridge.NativeProxy", "create");
    object_class = system_class(e, "java/lang/Object");
    system = system_class(e, "java/lang/System");
    identity_hash_code = e->GetStaticMethodID(system, "identityHashCode", "(Ljava/lang/Object;)I");
    check(e, "java.lang.System", "identityHashCode");
    jclass method_class = e->FindClass("java/lang/reflect/Method");
    check(e, "java.lang.reflect.Method", "<class>");
    method_get_name = e->GetMethodID(method_class, "getName", "()Ljava/lang/String;");
    check(e, "java.lang.reflect.Method", "getName");
    method_get_declaring_class = e->GetMethodID(method_class, "getDeclaringClass", "()Ljava/lang/Class;");
    check(e, "java.lang.reflect.Method", "getDeclaringClass");
    const JNINativeMethod natives[] = {
        {const_cast<char*>("invoke"),
         const_cast<char*>("(Ljava/lang/Object;Ljava/lang/reflect/Method;[Ljava/lang/Object;)Ljava/lang/Object;"),
         reinterpret_cast<void*>(&proxy_invoke)},
        {const_cast<char*>("release"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&proxy_release)},
    };
    e->RegisterNatives(native_proxy, natives, 2);
    check(e, "com.stuntline.bridge.NativeProxy", "RegisterNatives");
}

std::shared_ptr<ClassInfo> JniRuntime::Impl::class_named(JNIEnv* e, std::string_view name, std::string_view member) {
    {
        std::lock_guard lock(mutex);
        if (auto it = classes.find(name); it != classes.end()) return it->second;
    }
    LocalFrame frame(e, 4);
    jstring jname = jstring_of(e, name, name, member);
    jobject local = e->CallObjectMethod(loader, load_class, jname);
    if (jthrowable t = take_exception(e)) {
        const std::string what = describe(e, t);
        if (what.starts_with("java.lang.ClassNotFoundException") || what.starts_with("java.lang.NoClassDefFoundError")) {
            throw JavaError(std::string(name), std::string(member), "no such class");
        }
        throw JavaError(std::string(name), std::string(member), what);
    }
    auto info = std::make_shared<ClassInfo>();
    info->name = std::string(name);
    info->cls = static_cast<jclass>(global(e, local));
    std::lock_guard lock(mutex);
    auto [it, added] = classes.emplace(info->name, info);
    if (!added) release(info->cls);  // another thread was first
    return it->second;
}

std::shared_ptr<ClassInfo> JniRuntime::Impl::class_of(JNIEnv* e, jobject object) {
    jclass local = e->GetObjectClass(object);
    auto jname = static_cast<jstring>(e->CallObjectMethod(local, class_get_name));
    check(e, "java.lang.Class", "getName");
    const std::string name = string_of(e, jname);
    e->DeleteLocalRef(jname);
    std::lock_guard lock(mutex);
    if (auto it = classes.find(name); it != classes.end()) {
        e->DeleteLocalRef(local);
        return it->second;
    }
    auto info = std::make_shared<ClassInfo>();
    info->name = name;
    info->cls = static_cast<jclass>(global(e, local));
    e->DeleteLocalRef(local);
    classes.emplace(name, info);
    return info;
}

std::shared_ptr<const ClassInfo::Member> JniRuntime::Impl::resolve(JNIEnv* e, ClassInfo& cls, std::string_view name,
                                                                   std::span<const JavaValue> args) {
    std::string key(name);
    key += '(';
    for (const auto& a : args) {
        const char kind = kind_of(a);
        key += kind;
        if (kind == 'O') key += jni_object(a, this, cls.name, name)->class_name() + ";";
        if (kind == 'P') key += a.get<std::shared_ptr<JavaProxy>>()->interface_name() + ";";
    }
    key += ')';
    {
        std::lock_guard lock(cls.mutex);
        if (auto it = cls.members.find(key); it != cls.members.end()) return it->second;
    }

    LocalFrame frame(e, 16 + args.size());
    std::string kinds;
    jobjectArray classes_of_args = e->NewObjectArray(static_cast<jsize>(args.size()), class_class, nullptr);
    check(e, cls.name, name);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char kind = kind_of(args[i]);
        kinds += kind;
        jclass arg_class = nullptr;
        if (kind == 'O') arg_class = jni_object(args[i], this, cls.name, name)->info().cls;
        if (kind == 'P') {
            const auto& iface = args[i].get<std::shared_ptr<JavaProxy>>()->interface_name();
            try {
                arg_class = class_named(e, iface, name)->cls;
            } catch (const JavaError&) {
                throw JavaError(cls.name, std::string(name), "no such interface: " + iface);
            }
        }
        if (arg_class != nullptr) e->SetObjectArrayElement(classes_of_args, static_cast<jsize>(i), arg_class);
        check(e, cls.name, name);
    }
    jstring jname = jstring_of(e, name, cls.name, name);
    jstring jkinds = jstring_of(e, kinds, cls.name, name);
    auto found = static_cast<jobjectArray>(
        e->CallStaticObjectMethod(reflection, resolve_method, cls.cls, jname, jkinds, classes_of_args));
    if (jthrowable t = take_exception(e)) {
        std::string what = describe(e, t);
        constexpr std::string_view not_found = "java.lang.NoSuchMethodException: ";
        if (what.starts_with(not_found)) {
            what.erase(0, not_found.size());
            if (what.starts_with("wrong arguments")) what += ", given " + detail::spelling_of(args);
        }
        throw JavaError(cls.name, std::string(name), what);
    }
    jobject method = e->GetObjectArrayElement(found, 0);
    check(e, cls.name, name);
    auto codes_j = static_cast<jstring>(e->GetObjectArrayElement(found, 1));
    check(e, cls.name, name);
    const std::string codes = string_of(e, codes_j);

    auto member = std::make_shared<ClassInfo::Member>();
    member->method = e->FromReflectedMethod(method);
    member->result = codes.front();
    member->is_static = codes.back() == 's';
    member->params = codes.substr(1, codes.size() - 1 - (member->is_static ? 1 : 0));
    ++lookups;
    std::lock_guard lock(cls.mutex);
    return cls.members.emplace(std::move(key), std::move(member)).first->second;
}

jobject JniRuntime::Impl::to_jobject(JNIEnv* e, const JavaValue& v, std::string_view cls, std::string_view member) {
    if (v.is_null()) return nullptr;
    auto boxed = [&](int index, jvalue value) {
        jobject o = e->CallStaticObjectMethodA(boxes[index].cls, boxes[index].value_of, &value);
        check(e, cls, member);
        return o;
    };
    jvalue value{};
    if (auto* b = v.get_if<bool>()) return value.z = *b ? JNI_TRUE : JNI_FALSE, boxed(0, value);
    if (auto* i = v.get_if<std::int32_t>()) return value.i = *i, boxed(1, value);
    if (auto* l = v.get_if<std::int64_t>()) return value.j = *l, boxed(2, value);
    if (auto* f = v.get_if<float>()) return value.f = *f, boxed(3, value);
    if (auto* d = v.get_if<double>()) return value.d = *d, boxed(4, value);
    if (auto* s = v.get_if<std::string>()) return jstring_of(e, *s, cls, member);
    if (v.is<JavaObject>()) return e->NewLocalRef(jni_object(v, this, cls, member)->ref());

    const auto& proxy = v.get<std::shared_ptr<JavaProxy>>();
    jclass iface;
    try {
        iface = class_named(e, proxy->interface_name(), member)->cls;
    } catch (const JavaError&) {
        throw JavaError(std::string(cls), std::string(member), "no such interface: " + proxy->interface_name());
    }
    {
        std::lock_guard lock(mutex);
        if (auto it = proxies.find(proxy.get()); it != proxies.end()) {
            if (jobject alive = e->NewLocalRef(it->second.java)) return alive;
        }
    }
    auto* box = new ProxyBox{proxy, weak_from_this()};
    jobject made = e->CallStaticObjectMethod(native_proxy, create_proxy, iface, reinterpret_cast<jlong>(box));
    check(e, cls, member);  // a failed create has released the box
    jweak weak = e->NewWeakGlobalRef(made);
    if (weak == nullptr) throw JavaError(std::string(cls), std::string(member), "out of memory");
    ++globals;
    std::lock_guard lock(mutex);
    auto& slot = proxies[proxy.get()];
    if (slot.java != nullptr) {  // its Java proxy is gone, its box not yet
        e->DeleteWeakGlobalRef(slot.java);
        --globals;
    }
    slot = {weak, box};
    return made;
}

void JniRuntime::Impl::forget_proxy(JNIEnv* e, const ProxyBox& box) {
    std::lock_guard lock(mutex);
    auto it = proxies.find(box.proxy.get());
    if (it == proxies.end() || it->second.box != &box) return;  // a newer Java proxy took the place
    e->DeleteWeakGlobalRef(it->second.java);
    --globals;
    proxies.erase(it);
}

jvalue JniRuntime::Impl::to_jvalue(JNIEnv* e, const JavaValue& v, char letter, std::string_view cls,
                                   std::string_view member) {
    jvalue out{};
    auto number = [&]() -> double {
        if (auto* i = v.get_if<std::int32_t>()) return *i;
        if (auto* l = v.get_if<std::int64_t>()) return static_cast<double>(*l);
        if (auto* f = v.get_if<float>()) return *f;
        return v.get<double>();
    };
    switch (letter) {
        case 'Z': out.z = v.get<bool>() ? JNI_TRUE : JNI_FALSE; break;
        case 'I': out.i = v.get<std::int32_t>(); break;
        case 'J': out.j = v.is<std::int32_t>() ? v.get<std::int32_t>() : v.get<std::int64_t>(); break;
        case 'F': out.f = v.is<float>() ? v.get<float>() : static_cast<float>(number()); break;
        case 'D': out.d = number(); break;
        default: out.l = to_jobject(e, v, cls, member); break;
    }
    return out;
}

JavaValue JniRuntime::Impl::from_jobject(JNIEnv* e, jobject o) {
    if (o == nullptr) return {};
    if (e->IsInstanceOf(o, string_class)) return string_of(e, static_cast<jstring>(o));
    for (const auto& b : boxes) {
        if (!e->IsInstanceOf(o, b.cls)) continue;
        JavaValue v;
        switch (b.letter) {
            case 'Z': v = e->CallBooleanMethod(o, b.value) == JNI_TRUE; break;
            case 'I': v = static_cast<std::int32_t>(e->CallIntMethod(o, b.value)); break;
            case 'J': v = static_cast<std::int64_t>(e->CallLongMethod(o, b.value)); break;
            case 'F': v = e->CallFloatMethod(o, b.value); break;
            case 'D': v = e->CallDoubleMethod(o, b.value); break;
            case 'S': v = static_cast<std::int32_t>(e->CallShortMethod(o, b.value)); break;
            case 'B': v = static_cast<std::int32_t>(e->CallByteMethod(o, b.value)); break;
            default: v = static_cast<std::int32_t>(e->CallCharMethod(o, b.value)); break;
        }
        check(e, "java.lang.Number", "value");
        return v;
    }
    auto info = class_of(e, o);
    return JavaObject(std::make_shared<JniObject>(shared_from_this(), std::move(info), global(e, o)));
}

JavaValue JniRuntime::Impl::invoke(JNIEnv* e, ClassInfo& cls, jobject self, const ClassInfo::Member& m,
                                   std::string_view name, std::span<const JavaValue> args) {
    LocalFrame frame(e, 8 + 2 * args.size());
    std::vector<jvalue> values(args.size() + 1);
    for (std::size_t i = 0; i < args.size(); ++i) values[i] = to_jvalue(e, args[i], m.params[i], cls.name, name);
    const jvalue* a = values.data();
    const bool constructing = self == nullptr;
    const bool on_class = m.is_static;
    JavaValue result;
    jobject object = nullptr;
    switch (constructing ? 'N' : m.result) {
        case 'N': object = e->NewObjectA(cls.cls, m.method, a); break;
        case 'V': on_class ? e->CallStaticVoidMethodA(cls.cls, m.method, a) : e->CallVoidMethodA(self, m.method, a); break;
        case 'Z':
            result = (on_class ? e->CallStaticBooleanMethodA(cls.cls, m.method, a) : e->CallBooleanMethodA(self, m.method, a)) ==
                     JNI_TRUE;
            break;
        case 'B':
            result = static_cast<std::int32_t>(on_class ? e->CallStaticByteMethodA(cls.cls, m.method, a)
                                                        : e->CallByteMethodA(self, m.method, a));
            break;
        case 'C':
            result = static_cast<std::int32_t>(on_class ? e->CallStaticCharMethodA(cls.cls, m.method, a)
                                                        : e->CallCharMethodA(self, m.method, a));
            break;
        case 'S':
            result = static_cast<std::int32_t>(on_class ? e->CallStaticShortMethodA(cls.cls, m.method, a)
                                                        : e->CallShortMethodA(self, m.method, a));
            break;
        case 'I':
            result = static_cast<std::int32_t>(on_class ? e->CallStaticIntMethodA(cls.cls, m.method, a)
                                                        : e->CallIntMethodA(self, m.method, a));
            break;
        case 'J':
            result = static_cast<std::int64_t>(on_class ? e->CallStaticLongMethodA(cls.cls, m.method, a)
                                                        : e->CallLongMethodA(self, m.method, a));
            break;
        case 'F':
            result = on_class ? e->CallStaticFloatMethodA(cls.cls, m.method, a) : e->CallFloatMethodA(self, m.method, a);
            break;
        case 'D':
            result = on_class ? e->CallStaticDoubleMethodA(cls.cls, m.method, a) : e->CallDoubleMethodA(self, m.method, a);
            break;
        default:
            object = on_class ? e->CallStaticObjectMethodA(cls.cls, m.method, a) : e->CallObjectMethodA(self, m.method, a);
            break;
    }
    check(e, cls.name, name);
    if (constructing) {
        if (object == nullptr) throw JavaError(cls.name, std::string(name), "the constructor made no object");
        return JavaObject(std::make_shared<JniObject>(shared_from_this(), class_of(e, object), global(e, object)));
    }
    if (object != nullptr) result = from_jobject(e, object);
    return result;
}

std::filesystem::path java_dir() {
    auto dir = env_path("STUNTLINE_JAVA_DIR");
    return dir.empty() ? std::filesystem::path(STUNTLINE_JAVA_DIR) : dir;
}

// ---- The runtime --------------------------------------------------------------------------------------

JniRuntime::JniRuntime(const JvmSettings& settings, std::vector<std::filesystem::path> jars)
    : impl_(std::make_shared<Impl>()) {
    impl_->vm = start_jvm(settings);
    JNIEnv* e = impl_->env();
    LocalFrame frame(e, 8 + jars.size());
    jclass reflection = e->FindClass("com/stuntline/bridge/Reflection");
    if (jthrowable t = Impl::take_exception(e)) {
        (void)t;
        throw JavaError("com.stuntline.bridge.Reflection", "<class>", "the JVM's class path has no bridge jar");
    }
    jmethodID loader_for = e->GetStaticMethodID(reflection, "loaderFor", "([Ljava/lang/String;)Ljava/lang/ClassLoader;");
    if (Impl::take_exception(e) != nullptr) throw JavaError("com.stuntline.bridge.Reflection", "loaderFor", "no such method");
    jclass string_class = e->FindClass("java/lang/String");
    jobjectArray paths = e->NewObjectArray(static_cast<jsize>(jars.size()), string_class, nullptr);
    for (std::size_t i = 0; i < jars.size(); ++i) {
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
    impl_->init(e, loader);
}

JniRuntime::JniRuntime(void* java_vm, void* class_loader) : impl_(std::make_shared<Impl>()) {
    impl_->vm = static_cast<JavaVM*>(java_vm);
    impl_->init(impl_->env(), static_cast<jobject>(class_loader));
}

JniRuntime::~JniRuntime() = default;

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
    switch (member->result) {
        case 'Z': value = e->GetStaticBooleanField(c, id) == JNI_TRUE; break;
        case 'B': value = static_cast<std::int32_t>(e->GetStaticByteField(c, id)); break;
        case 'C': value = static_cast<std::int32_t>(e->GetStaticCharField(c, id)); break;
        case 'S': value = static_cast<std::int32_t>(e->GetStaticShortField(c, id)); break;
        case 'I': value = static_cast<std::int32_t>(e->GetStaticIntField(c, id)); break;
        case 'J': value = static_cast<std::int64_t>(e->GetStaticLongField(c, id)); break;
        case 'F': value = e->GetStaticFloatField(c, id); break;
        case 'D': value = e->GetStaticDoubleField(c, id); break;
        default: {
            jobject o = e->GetStaticObjectField(c, id);
            impl_->check(e, cls->name, field);
            value = impl_->from_jobject(e, o);
            break;
        }
    }
    impl_->check(e, cls->name, field);
    return value;
}

void JniRuntime::set_observer(std::function<void(const BridgeCall&)> observer) {
    auto seen = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    std::lock_guard lock(impl_->mutex);
    impl_->observer.swap(seen);
}

std::size_t JniRuntime::global_references() const { return impl_->globals.load(); }
std::size_t JniRuntime::lookups() const { return impl_->lookups.load(); }
bool JniRuntime::available() noexcept { return true; }

JvmStatus JniRuntime::jvm_status() {
    auto& jvm = process_jvm();
    std::lock_guard lock(jvm.output_mutex);
    return jvm.status;
}

}  // namespace bridge

#else  // no JNI in this build

namespace bridge {

struct JniRuntime::Impl {};

std::filesystem::path java_dir() { return {}; }

namespace {
[[noreturn]] void no_jni() { throw JavaError("", "JNI_CreateJavaVM", "this build has no JNI support"); }
}  // namespace

JniRuntime::JniRuntime(const JvmSettings&, std::vector<std::filesystem::path>) { no_jni(); }
JniRuntime::JniRuntime(void*, void*) { no_jni(); }
JniRuntime::~JniRuntime() = default;
JavaObject JniRuntime::new_object_with(std::string_view, std::span<const JavaValue>) { no_jni(); }
JavaValue JniRuntime::get_static(std::string_view, std::string_view) { no_jni(); }
void JniRuntime::set_observer(std::function<void(const BridgeCall&)>) {}
std::size_t JniRuntime::global_references() const { return 0; }
std::size_t JniRuntime::lookups() const { return 0; }
bool JniRuntime::available() noexcept { return false; }
JvmStatus JniRuntime::jvm_status() { return {}; }

}  // namespace bridge

#endif
