#if STUNTLINE_HAVE_JNI

#include "bridge/jni/JniImpl.h"

namespace bridge {

using namespace jni;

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

    for (std::size_t i = 0; i < primitive_count; ++i) {
        const JniType& type = primitive_types[i];
        boxes[i].cls = system_class(e, type.box_class);
        if (type.value_of_sig != nullptr) boxes[i].value_of = e->GetStaticMethodID(boxes[i].cls, "valueOf", type.value_of_sig);
        check(e, type.box_class, "valueOf");
        boxes[i].value = e->GetMethodID(boxes[i].cls, type.value_method, type.value_sig);
        check(e, type.box_class, type.value_method);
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

}  // namespace bridge

#endif
