#if STUNTLINE_HAVE_JNI

#include "bridge/jni/JniImpl.h"

#include <vector>

namespace bridge {

using namespace jni;

namespace jni {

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

}  // namespace jni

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
    for (std::size_t i = 0; i < primitive_count; ++i) {
        if (!e->IsInstanceOf(o, boxes[i].cls)) continue;
        const jvalue no_arguments{};
        JavaValue v = primitive_types[i].call(e, o, boxes[i].value, &no_arguments);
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
    if (constructing) {
        object = e->NewObjectA(cls.cls, m.method, a);
    } else if (m.result == 'V') {
        on_class ? e->CallStaticVoidMethodA(cls.cls, m.method, a) : e->CallVoidMethodA(self, m.method, a);
    } else if (const JniType* type = primitive_type(m.result)) {
        result = on_class ? type->call_static(e, cls.cls, m.method, a) : type->call(e, self, m.method, a);
    } else {
        object = on_class ? e->CallStaticObjectMethodA(cls.cls, m.method, a) : e->CallObjectMethodA(self, m.method, a);
    }
    check(e, cls.name, name);
    if (constructing) {
        if (object == nullptr) throw JavaError(cls.name, std::string(name), "the constructor made no object");
        return JavaObject(std::make_shared<JniObject>(shared_from_this(), class_of(e, object), global(e, object)));
    }
    if (object != nullptr) result = from_jobject(e, object);
    return result;
}

}  // namespace bridge

#endif
