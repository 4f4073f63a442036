#pragma once
// Java's primitive types by their JNI letter, in one table: the box class with its methods, and how a
// value of the type is read from a call, a static call and a static field, as the bridge's JavaValue
// (boolean as bool; byte, char, short and int as int32; long as int64; float; double).

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "bridge/JavaValue.h"

namespace bridge::jni {

struct JniType {
    char letter;
    const char* box_class;     // "java/lang/Integer"
    const char* value_of_sig;  // its static valueOf(primitive); null where the bridge never boxes one
    const char* value_method;  // its xxxValue()
    const char* value_sig;
    JavaValue (*call)(JNIEnv*, jobject, jmethodID, const jvalue*);
    JavaValue (*call_static)(JNIEnv*, jclass, jmethodID, const jvalue*);
    JavaValue (*get_static)(JNIEnv*, jclass, jfieldID);
};

namespace typed {

template <class J, class As>
JavaValue java_value(J v) {
    if constexpr (std::is_same_v<As, bool>) {
        return JavaValue(v == JNI_TRUE);
    } else {
        return JavaValue(static_cast<As>(v));
    }
}

template <class J, class As, J (JNIEnv::*Call)(jobject, jmethodID, const jvalue*),
          J (JNIEnv::*CallStatic)(jclass, jmethodID, const jvalue*), J (JNIEnv::*GetStatic)(jclass, jfieldID)>
constexpr JniType type(char letter, const char* box_class, const char* value_of_sig, const char* value_method,
                       const char* value_sig) {
    return {letter,
            box_class,
            value_of_sig,
            value_method,
            value_sig,
            [](JNIEnv* e, jobject o, jmethodID m, const jvalue* a) { return java_value<J, As>((e->*Call)(o, m, a)); },
            [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) { return java_value<J, As>((e->*CallStatic)(c, m, a)); },
            [](JNIEnv* e, jclass c, jfieldID f) { return java_value<J, As>((e->*GetStatic)(c, f)); }};
}

}  // namespace typed

inline constexpr JniType primitive_types[] = {
    typed::type<jboolean, bool, &JNIEnv::CallBooleanMethodA, &JNIEnv::CallStaticBooleanMethodA,
                 &JNIEnv::GetStaticBooleanField>('Z', "java/lang/Boolean", "(Z)Ljava/lang/Boolean;", "booleanValue", "()Z"),
    typed::type<jint, std::int32_t, &JNIEnv::CallIntMethodA, &JNIEnv::CallStaticIntMethodA, &JNIEnv::GetStaticIntField>(
        'I', "java/lang/Integer", "(I)Ljava/lang/Integer;", "intValue", "()I"),
    typed::type<jlong, std::int64_t, &JNIEnv::CallLongMethodA, &JNIEnv::CallStaticLongMethodA,
                 &JNIEnv::GetStaticLongField>('J', "java/lang/Long", "(J)Ljava/lang/Long;", "longValue", "()J"),
    typed::type<jfloat, float, &JNIEnv::CallFloatMethodA, &JNIEnv::CallStaticFloatMethodA,
                 &JNIEnv::GetStaticFloatField>('F', "java/lang/Float", "(F)Ljava/lang/Float;", "floatValue", "()F"),
    typed::type<jdouble, double, &JNIEnv::CallDoubleMethodA, &JNIEnv::CallStaticDoubleMethodA,
                 &JNIEnv::GetStaticDoubleField>('D', "java/lang/Double", "(D)Ljava/lang/Double;", "doubleValue", "()D"),
    typed::type<jshort, std::int32_t, &JNIEnv::CallShortMethodA, &JNIEnv::CallStaticShortMethodA,
                 &JNIEnv::GetStaticShortField>('S', "java/lang/Short", nullptr, "shortValue", "()S"),
    typed::type<jbyte, std::int32_t, &JNIEnv::CallByteMethodA, &JNIEnv::CallStaticByteMethodA,
                 &JNIEnv::GetStaticByteField>('B', "java/lang/Byte", nullptr, "byteValue", "()B"),
    typed::type<jchar, std::int32_t, &JNIEnv::CallCharMethodA, &JNIEnv::CallStaticCharMethodA,
                 &JNIEnv::GetStaticCharField>('C', "java/lang/Character", nullptr, "charValue", "()C"),
};
inline constexpr std::size_t primitive_count = std::size(primitive_types);

// The place of `letter` in primitive_types; primitive_count for an object, an array or void.
constexpr std::size_t primitive_index(char letter) {
    std::size_t i = 0;
    while (i < primitive_count && primitive_types[i].letter != letter) ++i;
    return i;
}

// The type of `letter`; null for an object, an array or void.
constexpr const JniType* primitive_type(char letter) {
    const std::size_t i = primitive_index(letter);
    return i < primitive_count ? &primitive_types[i] : nullptr;
}

}  // namespace bridge::jni
