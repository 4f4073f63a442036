#pragma once
// The bridge the text cases of JavaText_test run through: each test binary makes its own, the
// in-process backend here and a JVM in tests/jvm, so both meet the same table.

#include <memory>
#include <string>

#include "bridge/JavaRuntime.h"

namespace bridge_test {

struct TextBackend {
    std::shared_ptr<bridge::JavaRuntime> runtime;
    std::string echo_class;  // a class with a constructor of no arguments and echo(Object) -> Object
};

TextBackend make_text_backend();

}  // namespace bridge_test
