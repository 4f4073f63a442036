/*
 * Builds the error's one-line message and keeps its three parts readable separately.
 */
#include "bridge/JavaError.h"

namespace bridge {

namespace {

std::string describe(const std::string& class_name, const std::string& member, const std::string& cause) {
    std::string text = "Java bridge: ";
    if (!class_name.empty()) text += class_name + ".";
    text += member + ": " + cause;
    return text;
}

}  // namespace

// The base is initialised first, so describe reads the strings before the members move them away.
JavaError::JavaError(std::string class_name, std::string member, std::string cause)
    : std::runtime_error(describe(class_name, member, cause)),
      class_name_(std::move(class_name)),
      member_(std::move(member)),
      cause_(std::move(cause)) {}

}  // namespace bridge
