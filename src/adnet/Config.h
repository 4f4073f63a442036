#pragma once
// Settings of the mediation library stand-in, read from a JSON file (assets/config/adnet.json). Every
// field is optional and falls back to the default below; an unknown field, a wrong type or a value out
// of range is a ConfigError naming the file and the field.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "adnet/Network.h"

namespace adnet {

// How the library misbehaves on a kind of request, for tests and the headless driver.
enum class Fault {
    None,        // answer normally
    InsideCall,  // answer synchronously, before "load" or "show" returns (no latency)
    Twice,       // answer, then at once answer again with the opposite result
    Never,       // accept the request and never answer it
    Fail,        // answer with a failure (onLoadFailed / onDisplayFailed)
    Throw,       // the "load" or "show" call itself raises a Java exception
};
// "none", "inside_call", "twice", "never", "fail", "throw".
[[nodiscard]] std::string_view fault_name(Fault fault);

// Which thread gives the answers that are not faults.
enum class AnswerThread {
    Worker,  // one of the library's worker threads (as the real library does)
    Caller,  // the calling thread, inside the call
};

struct NetworkSettings {
    double fill_rate = 0.9;                                   // chance that one request gets an advert
    std::chrono::microseconds latency{std::chrono::milliseconds(250)};  // time one request takes
};

struct RequestFaults {
    Fault load = Fault::None;
    Fault show = Fault::None;
};

struct Config {
    std::size_t worker_threads = 2;
    AnswerThread answer_thread = AnswerThread::Worker;
    std::chrono::microseconds consent_time{std::chrono::milliseconds(100)};  // the consent flow, run once
    std::chrono::microseconds display_time{std::chrono::seconds(3)};         // a headless advert on screen
    std::optional<std::uint64_t> seed;  // fixed random choices; unset: different every run
    std::array<NetworkSettings, network_count> networks{};
    RequestFaults interstitial;  // requests to the interstitial service
    RequestFaults rewarded;      // requests to the rewarded service
    RequestFaults adapter;       // direct requests to an adapter

    [[nodiscard]] NetworkSettings& network(Network n) { return networks[static_cast<std::size_t>(n)]; }
    [[nodiscard]] const NetworkSettings& network(Network n) const { return networks[static_cast<std::size_t>(n)]; }
    [[nodiscard]] const RequestFaults& service_faults(AdKind kind) const {
        return kind == AdKind::Interstitial ? interstitial : rewarded;
    }

    // Throws ConfigError. `source` names the text in messages (usually the file's path).
    static Config load(const std::filesystem::path& file);
    static Config parse(std::string_view json_text, std::string_view source);
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace adnet
