#pragma once
// Platform services the game reaches through the engine. Each is an interface with a desktop
// implementation and a test one, so that tests and the headless driver can watch what the game asks for.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Network {
public:
    virtual ~Network() = default;
    [[nodiscard]] virtual bool reachable() const = 0;
};

// Reachability switched by hand: `--offline`, the driver's `network on|off`, tests.
class SwitchNetwork final : public Network {
public:
    explicit SwitchNetwork(bool reachable = true) : reachable_(reachable) {}
    [[nodiscard]] bool reachable() const override { return reachable_; }
    void set_reachable(bool r) { reachable_ = r; }

private:
    std::atomic<bool> reachable_;
};

class Browser {
public:
    virtual ~Browser() = default;
    // Opens an http or https address; anything else is refused and logged by the caller's engine.
    // Returns false when the address was refused or could not be handed on.
    virtual bool open(std::string_view url) = 0;
};

// Remembers the addresses instead of opening them.
class RecordingBrowser final : public Browser {
public:
    bool open(std::string_view url) override;
    std::vector<std::string> opened;
};

// Hands the address to xdg-open, started directly (no shell), and does not wait for it.
class DesktopBrowser final : public Browser {
public:
    bool open(std::string_view url) override;
};

// True for an http:// or https:// address with a host, made of printable ASCII only (no blanks, no
// control characters, no raw non-ASCII text: those must be percent-encoded).
[[nodiscard]] bool is_web_address(std::string_view url);

// The player's calendar day, as days since 1970-01-01 in local time. Game logic asks this, never the
// wall clock, so that tests can set the day.
class Calendar {
public:
    virtual ~Calendar() = default;
    [[nodiscard]] virtual std::int32_t today() const = 0;
    // Seconds since the local midnight that began `today` (0 to 86399): how long until the next day.
    [[nodiscard]] virtual std::int32_t seconds_into_day() const = 0;
};

// The machine's clock and time zone.
class SystemCalendar final : public Calendar {
public:
    [[nodiscard]] std::int32_t today() const override;
    [[nodiscard]] std::int32_t seconds_into_day() const override;
};

// A day set by hand.
class FixedCalendar final : public Calendar {
public:
    explicit FixedCalendar(std::int32_t day = 20000) : day_(day) {}
    [[nodiscard]] std::int32_t today() const override { return day_; }
    [[nodiscard]] std::int32_t seconds_into_day() const override { return seconds_; }
    void set_today(std::int32_t day) { day_ = day; }
    void set_seconds_into_day(std::int32_t seconds) { seconds_ = seconds; }

private:
    std::int32_t day_;
    std::int32_t seconds_ = 0;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void custom_event(std::string_view name) = 0;
};

// Records events; the desktop build keeps them in the log and this list, having no analytics service.
class RecordingAnalytics final : public Analytics {
public:
    void custom_event(std::string_view name) override { events.emplace_back(name); }
    std::vector<std::string> events;
};

}  // namespace engine
