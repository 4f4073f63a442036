/*
 * Passes each log entry to the registered sinks, of which one keeps recent lines in memory and one
 * prints through spdlog to stderr. Log::write escapes the text once, then calls the sinks in the
 * order they were added. The capture sink has its own mutex, since its lines are read without
 * going through the log.
 */
#include "engine/platform/Log.h"

#include <algorithm>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/core/Printable.h"

namespace engine {

std::string_view log_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "?";
}

void CaptureSink::write(const LogLine& line) {
    std::lock_guard lock(mutex_);
    // The oldest lines make room: with a capacity of 3, a fourth line pushes out the first.
    lines_.push_back(line);
    while (lines_.size() > capacity_) lines_.pop_front();
}

std::vector<LogLine> CaptureSink::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

std::vector<LogLine> CaptureSink::last(std::size_t n) const {
    std::lock_guard lock(mutex_);
    // Asking for 10 of 4 lines gives all 4, oldest first; without the clamp the iterator would
    // start before the beginning.
    n = std::min(n, lines_.size());
    return {lines_.end() - static_cast<std::ptrdiff_t>(n), lines_.end()};
}

bool CaptureSink::contains(LogLevel level, std::string_view text) const { return count(level, text) > 0; }

// Matches the whole text, not a part of it; lines that came through Log::write are compared in
// their escaped form.
std::size_t CaptureSink::count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text == text;
    }));
}

void CaptureSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

ConsoleSink::ConsoleSink() {
    // spdlog throws when a name is registered twice, so a later ConsoleSink shares the existing
    // logger.
    auto logger = spdlog::get("stuntline");
    if (!logger) {
        logger = spdlog::stderr_color_mt("stuntline");
        logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    }
    logger_ = logger;
}

void ConsoleSink::write(const LogLine& line) {
    auto* logger = static_cast<spdlog::logger*>(logger_.get());
    switch (line.level) {
        // The text is an argument, not the format string, so braces in it print as they are.
        case LogLevel::Info: logger->info("{}", line.text); break;
        case LogLevel::Warning: logger->warn("{}", line.text); break;
        case LogLevel::Error: logger->error("{}", line.text); break;
    }
}

void Log::add_sink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void Log::remove_sink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(mutex_);
    // Takes out every entry for this sink, even if it was added twice.
    std::erase(sinks_, sink);
}

void Log::write(LogLevel level, std::string_view text) {
    // Lines often quote what a file or a player gave: escaped, one entry stays one harmless line.
    LogLine line{level, printable(text)};
    // Held until the last sink has the line, so another thread cannot change the list during the
    // loop.
    std::lock_guard lock(mutex_);
    for (auto& sink : sinks_) sink->write(line);
}

}  // namespace engine
