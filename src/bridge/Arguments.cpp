/*
 * Joins the Java type names of the given values for error messages; no values give "()".
 */
#include "bridge/Arguments.h"

namespace bridge::detail {

std::string spelling_of(std::span<const JavaValue> args) {
    std::string text = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        text += args[i].type_name();
    }
    return text + ")";
}

}  // namespace bridge::detail
