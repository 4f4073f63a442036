#include "adnet/TaskThread.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

namespace adnet {

TaskThread::Task TaskThread::take_first() {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Task task = std::move(heap_.back().task);
    heap_.pop_back();
    return task;
}

// A task that throws is reported and the thread goes on with the next one.
void TaskThread::run_guarded(Task& task) {
    try {
        task();
    } catch (const std::exception& e) {
        if (on_error_) on_error_(e.what());
    } catch (...) {
        if (on_error_) on_error_("unknown exception");
    }
}

}  // namespace adnet

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/eventloop.h>

namespace adnet {

// The same order and stopping rules as the threaded form; a timer of the page stands in for the
// thread's wait, armed for the earliest task.
TaskThread::TaskThread(std::function<void(const std::string&)> on_error) : on_error_(std::move(on_error)) {}

TaskThread::~TaskThread() { stop(); }

bool TaskThread::post(Clock::duration delay, Task task) {
    if (stopping_) return false;
    const auto due = delay <= Clock::duration::zero() ? Clock::now() : Clock::now() + delay;
    heap_.push_back({due, next_order_++, std::move(task)});
    std::push_heap(heap_.begin(), heap_.end(), later);
    if (!in_task_) arm();  // a task's posts are armed for when it is done
    return true;
}

void TaskThread::stop() {
    assert(!on_this_thread() && "a task thread cannot stop itself");
    stopping_ = true;
    if (armed_) emscripten_clear_timeout(timer_);
    armed_ = false;
    std::vector<Entry> dropped;
    dropped.swap(heap_);
}

void TaskThread::arm() {
    if (armed_) emscripten_clear_timeout(timer_);
    armed_ = false;
    if (stopping_ || heap_.empty()) return;
    const double ms = std::max(0.0, std::chrono::duration<double, std::milli>(heap_.front().due - Clock::now()).count());
    timer_ = emscripten_set_timeout(&TaskThread::fire, ms, this);
    armed_ = true;
}

void TaskThread::fire(void* self) {
    auto* thread = static_cast<TaskThread*>(self);
    thread->armed_ = false;
    thread->run_due();
    thread->arm();
}

void TaskThread::run_due() {
    while (!stopping_ && !heap_.empty() && heap_.front().due <= Clock::now()) {
        Task task = take_first();
        in_task_ = true;
        run_guarded(task);
        in_task_ = false;
    }
}

}  // namespace adnet

#else
namespace adnet {

TaskThread::TaskThread(std::function<void(const std::string&)> on_error) : on_error_(std::move(on_error)) {
    thread_ = std::thread([this] { run(); });
    id_ = thread_.get_id();
}

TaskThread::~TaskThread() { stop(); }

bool TaskThread::post(Clock::duration delay, Task task) {
    const auto due = delay <= Clock::duration::zero() ? Clock::now() : Clock::now() + delay;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;  // `task` ends after the lock is released
        heap_.push_back({due, next_order_++, std::move(task)});
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
    wake_.notify_one();
    return true;
}

void TaskThread::stop() {
    assert(!on_this_thread() && "a task thread cannot stop itself");
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        dropped.swap(heap_);
    }
    // The dropped tasks end here, outside the lock: their captures may post (and be refused).
}

void TaskThread::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (heap_.empty()) {
            wake_.wait(lock);
            continue;
        }
        if (const auto due = heap_.front().due; due > Clock::now()) {
            wake_.wait_until(lock, due);  // a copy: posting may move the heap while we wait
            continue;
        }
        Task task = take_first();
        lock.unlock();
        run_guarded(task);
        task = nullptr;  // its captures end before the lock is taken again
        lock.lock();
    }
}

}  // namespace adnet

#endif
