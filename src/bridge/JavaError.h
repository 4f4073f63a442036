#pragma once
// The one error of the Java bridge: whatever went wrong (a class, method or field missing, arguments
// that fit no signature, an exception on the Java side, a call on an empty handle), it names the class,
// the member and the cause.

#include <stdexcept>
#include <string>

namespace bridge {

class JavaError : public std::runtime_error {
public:
    // `class_name` is empty for a call on an empty handle; `member` is "<init>" for a constructor.
    JavaError(std::string class_name, std::string member, std::string cause);

    [[nodiscard]] const std::string& class_name() const noexcept { return class_name_; }
    [[nodiscard]] const std::string& member() const noexcept { return member_; }
    [[nodiscard]] const std::string& cause() const noexcept { return cause_; }

private:
    std::string class_name_;
    std::string member_;
    std::string cause_;
};

}  // namespace bridge
