#pragma once
// One thread that runs tasks in order of their due time (posting order among equals). Posting with no
// delay never sleeps. Stopping drops the tasks not yet run and joins the thread; a stopped thread
// refuses new tasks. Safe to post from any thread, including from its own tasks.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace adnet {

class TaskThread {
public:
    using Clock = std::chrono::steady_clock;
    using Task = std::function<void()>;

    // `on_error` receives the text of anything a task throws; the thread goes on with the next task.
    explicit TaskThread(std::function<void(const std::string&)> on_error = {});
    ~TaskThread();  // stop()
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    // False (and the task dropped) once stopping has begun.
    bool post(Clock::duration delay, Task task);
    // Idempotent; must not be called from the thread itself.
    void stop();

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // Without threads (the browser build) the tasks run on the page's one thread, from its timers.
    [[nodiscard]] bool on_this_thread() const noexcept { return in_task_; }
#else
    [[nodiscard]] bool on_this_thread() const noexcept { return std::this_thread::get_id() == id_; }
#endif

private:
    struct Entry {
        Clock::time_point due;
        std::uint64_t order;
        Task task;
    };
    static bool later(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
    void run();
    // With the heap's lock held (or on the page's one thread): the earliest task, off the heap.
    Task take_first();
    void run_guarded(Task& task);

    std::function<void(const std::string&)> on_error_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Entry> heap_;  // a min-heap by (due, order)
    std::uint64_t next_order_ = 0;
    bool stopping_ = false;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static void fire(void* self);
    void run_due();
    void arm();
    bool in_task_ = false;
    bool armed_ = false;
    long timer_ = 0;
#else
    std::thread thread_;
    std::thread::id id_;
#endif
};

}  // namespace adnet
