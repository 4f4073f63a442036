#pragma once
// The standard coroutine support under its standard names. libc++ 13 (the web build's) has it only
// as std::experimental, which its compiler still accepts for C++20 coroutines.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
