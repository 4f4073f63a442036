#pragma once
// Thrown by classes implemented in C++ inside the in-process runtime where Java code would throw
// (an IllegalStateException, a NullPointerException...). The runtime turns it into a JavaError of the
// call that raised it, with the Java type and the message as the cause.

#include <stdexcept>
#include <string>

namespace bridge {

class JavaException : public std::runtime_error {
public:
    // `java_type` is the full Java name, e.g. "java.lang.IllegalStateException".
    JavaException(std::string java_type, const std::string& message)
        : std::runtime_error(message), java_type_(std::move(java_type)) {}

    [[nodiscard]] const std::string& java_type() const noexcept { return java_type_; }

private:
    std::string java_type_;
};

}  // namespace bridge
