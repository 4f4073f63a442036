/*
 * Turns JSON text into a Config that starts from the defaults, overwriting just the fields the
 * text holds. Each JSON object is wrapped in a Section, whose constructor rejects unknown keys
 * before a value is read; its readers then check type and range and write into the matching field.
 * The first problem found throws ConfigError, so a caller gets a complete Config or none. Loading
 * from a file ends in the same parse.
 */
#include "adnet/Config.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace adnet {

namespace {

using nlohmann::json;

constexpr std::pair<Fault, std::string_view> fault_names[] = {
    {Fault::None, "none"}, {Fault::InsideCall, "inside_call"}, {Fault::Twice, "twice"},
    {Fault::Never, "never"}, {Fault::Fail, "fail"},           {Fault::Throw, "throw"},
};
constexpr std::pair<AnswerThread, std::string_view> answer_thread_names[] = {
    {AnswerThread::Worker, "worker"},
    {AnswerThread::Caller, "caller"},
};

// Reads one JSON object of the file; every message names the file and the field's path.
class Section {
public:
    // Keeps references to the JSON and the source text, so both must outlive the section; the
    // known list is used in this constructor alone. A misspelt key fails here instead of silently
    // leaving a default in force.
    Section(const json& j, std::string path, std::string_view source, std::initializer_list<std::string_view> known)
        : j_(j), path_(std::move(path)), source_(source) {
        if (!j_.is_object()) fail(path_.empty() ? "(top level)" : path_, "must be an object");
        for (const auto& [key, value] : j_.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                std::string expected;
                for (auto k : known) expected += (expected.empty() ? "" : ", ") + std::string(k);
                fail(field(key), "unknown field (known: " + expected + ")");
            }
        }
    }

    // Null means the key is absent, which the readers take as "keep the current value". A key
    // present with a JSON null is not absent and fails their type checks.
    [[nodiscard]] const json* find(std::string_view key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    // For the key fill_rate in the section networks.AppLovin this gives
    // networks.AppLovin.fill_rate; a top-level key stays as it is.
    [[nodiscard]] std::string field(std::string_view key) const {
        return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
    }
    [[noreturn]] void fail(const std::string& field_path, const std::string& what) const {
        throw ConfigError(std::string(source_) + ": " + field_path + ": " + what);
    }

    void number(std::string_view key, double min, double max, double& out) const {
        const json* v = find(key);
        if (v == nullptr) return;
        // NaN would slip through both range comparisons, as each is false for it, hence the test
        // for a finite value. The type test comes first because get throws the JSON library's own
        // exception for a string.
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < min ||
            v->get<double>() > max) {
            std::ostringstream what;
            what << "must be a number from " << min << " to " << max << ", got " << v->dump();
            fail(field(key), what.str());
        }
        out = v->get<double>();
    }

    // The current value is converted to seconds first, so an absent key writes the default back.
    // With 0.25 in the file, out becomes 250000 microseconds; a fraction of a microsecond is cut
    // off.
    void seconds(std::string_view key, double max, std::chrono::microseconds& out) const {
        double s = std::chrono::duration<double>(out).count();
        number(key, 0.0, max, s);
        out = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(s));
    }

    void count(std::string_view key, std::size_t min, std::size_t max, std::size_t& out) const {
        const json* v = find(key);
        if (v == nullptr) return;
        // A value above the signed 64-bit range turns negative in get and falls below min:
        // 18446744073709551615 reads as -1 and is rejected for worker_threads, whose range is 1 to
        // 16.
        if (!v->is_number_integer() || v->get<std::int64_t>() < static_cast<std::int64_t>(min) ||
            v->get<std::int64_t>() > static_cast<std::int64_t>(max)) {
            fail(field(key), "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                                 ", got " + v->dump());
        }
        out = v->get<std::size_t>();
    }

    template <class E, std::size_t N>
    void choice(std::string_view key, const std::pair<E, std::string_view> (&names)[N], E& out) const {
        const json* v = find(key);
        if (v == nullptr) return;
        // The list of names grows while the search runs, so when no entry matches it holds the
        // whole table for the message.
        std::string expected;
        for (const auto& [value, name] : names) {
            expected += (expected.empty() ? "\"" : ", \"") + std::string(name) + "\"";
            if (v->is_string() && v->get<std::string>() == name) {
                out = value;
                return;
            }
        }
        fail(field(key), "must be one of " + expected + ", got " + v->dump());
    }

private:
    const json& j_;
    std::string path_;
    std::string_view source_;
};

}  // namespace

std::string_view fault_name(Fault fault) {
    for (const auto& [value, name] : fault_names) {
        if (value == fault) return name;
    }
    return "?";
}

Config Config::parse(std::string_view json_text, std::string_view source) {
    json root;
    try {
        root = engine::parse_json(json_text, std::string(source));
    } catch (const engine::JsonError& e) {
        throw ConfigError(e.what());
    }

    Config config;
    Section top(root, "", source,
                {"worker_threads", "answer_thread", "consent_seconds", "display_seconds", "seed", "networks", "faults"});
    top.count("worker_threads", 1, 16, config.worker_threads);
    top.choice("answer_thread", answer_thread_names, config.answer_thread);
    top.seconds("consent_seconds", 60.0, config.consent_time);
    top.seconds("display_seconds", 600.0, config.display_time);
    if (const json* seed = top.find("seed"); seed != nullptr && !seed->is_null()) {
        // The JSON library stores a parsed whole number without a minus sign as unsigned, so -1
        // and 1.5 both fail here. An explicit null leaves the seed unset.
        if (!seed->is_number_unsigned()) top.fail("seed", "must be a whole number of at least 0 or null, got " + seed->dump());
        config.seed = seed->get<std::uint64_t>();
    }

    if (const json* networks = top.find("networks")) {
        Section ns(*networks, "networks", source, {"AppLovin", "IronSource", "StartApp"});
        // The keys come from network_name, so a network added to the enum must also join the known
        // list above, or its section is rejected as unknown.
        for (std::size_t i = 0; i < network_count; ++i) {
            const auto network = static_cast<Network>(i);
            const auto key = network_name(network);
            const json* one = ns.find(key);
            if (one == nullptr) continue;
            Section n(*one, ns.field(key), source, {"fill_rate", "latency_seconds"});
            n.number("fill_rate", 0.0, 1.0, config.network(network).fill_rate);
            n.seconds("latency_seconds", 60.0, config.network(network).latency);
        }
    }

    if (const json* faults = top.find("faults")) {
        Section fs(*faults, "faults", source, {"interstitial", "rewarded", "adapter"});
        // The pairs point into config, so each pass writes straight into the faults of its own
        // section.
        for (auto [key, out] : {std::pair<std::string_view, RequestFaults*>{"interstitial", &config.interstitial},
                                {"rewarded", &config.rewarded},
                                {"adapter", &config.adapter}}) {
            const json* one = fs.find(key);
            if (one == nullptr) continue;
            Section f(*one, fs.field(key), source, {"load", "show"});
            f.choice("load", fault_names, out->load);
            f.choice("show", fault_names, out->show);
        }
    }
    return config;
}

Config Config::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ConfigError(file.string() + ": cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw ConfigError(file.string() + ": cannot read the file");
    return parse(text.str(), file.string());
}

}  // namespace adnet
