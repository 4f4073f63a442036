#pragma once
// The game's log: three levels, any number of sinks, safe to call from any thread
// (the advert library's listeners log from their own threads).

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

[[nodiscard]] std::string_view log_level_name(LogLevel level);  // "INFO", "WARNING", "ERROR"

struct LogLine {
    LogLevel level;
    std::string text;
};

// Receives every line; called with the log's lock held, so a sink must not log.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogLine& line) = 0;
};

// Keeps the last `capacity` lines for tests and the scripted driver.
class CaptureSink final : public LogSink {
public:
    explicit CaptureSink(std::size_t capacity = 10000) : capacity_(capacity) {}
    void write(const LogLine& line) override;
    [[nodiscard]] std::vector<LogLine> lines() const;
    [[nodiscard]] std::vector<LogLine> last(std::size_t n) const;
    // True when a captured line has exactly this level and text.
    [[nodiscard]] bool contains(LogLevel level, std::string_view text) const;
    [[nodiscard]] std::size_t count(LogLevel level, std::string_view text) const;
    void clear();

private:
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
};

// Writes to standard error through spdlog.
class ConsoleSink final : public LogSink {
public:
    ConsoleSink();
    void write(const LogLine& line) override;

private:
    std::shared_ptr<void> logger_;
};

class Log {
public:
    void add_sink(std::shared_ptr<LogSink> sink);
    void remove_sink(const std::shared_ptr<LogSink>& sink);

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<LogSink>> sinks_;
};

}  // namespace engine
