#pragma once
// The persistent store of named 32-bit integers that holds all of the player's progress.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    // A key that was never written reads 0.
    [[nodiscard]] virtual std::int32_t read(std::string_view key) = 0;
    // Durable when it returns.
    virtual void write(std::string_view key, std::int32_t value) = 0;
};

// Keeps the values in memory only; for tests and benchmarks.
class MemoryPrefStore final : public PrefStore {
public:
    [[nodiscard]] std::int32_t read(std::string_view key) override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void write(std::string_view key, std::int32_t value) override { values_[std::string(key)] = value; }
    [[nodiscard]] const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

private:
    std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace engine
