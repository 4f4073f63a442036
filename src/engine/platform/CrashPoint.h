#pragma once
// Named places in the save store's write, open, salvage and replace paths where a test build can make
// the process die at once, as a `kill -9` there would: no destructor, no flush, no exit handler.
//
// A point is armed by the environment, STUNTLINE_CRASH_AT=NAME (the first time NAME is reached) or
// NAME:N (the N-th time), read once; or by arm_crash_point() in a test. Builds configured without
// STUNTLINE_CRASH_POINTS (release builds) compile every point to nothing.

#include <string_view>

namespace engine {

#if defined(STUNTLINE_CRASH_POINTS)
void crash_point(std::string_view name);
// Arms one point in this process, replacing what the environment armed; `times` counts from 1.
void arm_crash_point(std::string_view name, int times = 1);
#else
inline void crash_point(std::string_view) {}
inline void arm_crash_point(std::string_view, int = 1) {}
#endif

}  // namespace engine
