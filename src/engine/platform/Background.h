#pragma once
// Work that may run beside the frames: on its own thread where the target has threads; where it has
// none (the browser build), at once on the calling thread, so the result is ready when this returns.

#include <future>
#include <type_traits>
#include <utility>

namespace engine {

template <class Work>
[[nodiscard]] std::future<std::invoke_result_t<Work>> run_in_background(Work work) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
    auto result = task.get_future();
    task();
    return result;
#else
    return std::async(std::launch::async, std::move(work));
#endif
}

}  // namespace engine
