#pragma once
// Which Java bridge the advert library is reached through.

namespace app {

enum class AdBridge {
    InProcess,  // the in-process runtime with the library written in C++ (no Java needed)
    Jvm,        // a JVM through JNI with the library written in Java
};

}  // namespace app
