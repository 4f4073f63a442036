#if STUNTLINE_HAVE_JNI

#include "bridge/jni/JniImpl.h"

#include <cstdio>
#include <vector>

namespace bridge {

using namespace jni;

namespace jni {

namespace {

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
        jobject out = env->CallStaticObjectMethodA(impl.box('Z').cls, impl.box('Z').value_of, &v);
        impl.check(env, interface_name, name);
        return out;
    }
    const jint hash = env->CallStaticIntMethod(impl.system, impl.identity_hash_code, proxy);
    impl.check(env, interface_name, name);
    if (name == "hashCode") {
        v.i = hash;
        jobject out = env->CallStaticObjectMethodA(impl.box('I').cls, impl.box('I').value_of, &v);
        impl.check(env, interface_name, name);
        return out;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(hash));
    return impl.jstring_of(env, "proxy of " + interface_name + "@" + hex, interface_name, name);
}

}  // namespace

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

}  // namespace jni

jobject JniRuntime::Impl::to_jobject(JNIEnv* e, const JavaValue& v, std::string_view cls, std::string_view member) {
    if (v.is_null()) return nullptr;
    auto boxed = [&](char letter, jvalue value) {
        jobject o = e->CallStaticObjectMethodA(box(letter).cls, box(letter).value_of, &value);
        check(e, cls, member);
        return o;
    };
    jvalue value{};
    if (auto* b = v.get_if<bool>()) return value.z = *b ? JNI_TRUE : JNI_FALSE, boxed('Z', value);
    if (auto* i = v.get_if<std::int32_t>()) return value.i = *i, boxed('I', value);
    if (auto* l = v.get_if<std::int64_t>()) return value.j = *l, boxed('J', value);
    if (auto* f = v.get_if<float>()) return value.f = *f, boxed('F', value);
    if (auto* d = v.get_if<double>()) return value.d = *d, boxed('D', value);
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

}  // namespace bridge

#endif
