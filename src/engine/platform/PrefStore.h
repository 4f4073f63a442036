#pragma once
// The persistent store of named 32-bit integers that holds all of the player's progress.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    // A key that was never written reads 0.
    [[nodiscard]] virtual std::int32_t read(std::string_view key) = 0;
    // Durable when it returns, unless it failed: then the value is kept for the session and counted
    // in unsaved_count() until a later write saves it.
    virtual void write(std::string_view key, std::int32_t value) = 0;
    // Values written this session that are not saved because their write failed, and why the last
    // failed write failed.
    [[nodiscard]] virtual std::size_t unsaved_count() const noexcept = 0;
    [[nodiscard]] virtual std::string save_error() const = 0;

    // Named byte strings kept beside the integers in a table of their own (a level's best drive). A
    // never-written name reads as empty; writing an empty one removes it.
    [[nodiscard]] virtual std::string read_blob(std::string_view name) = 0;
    virtual void write_blob(std::string_view name, std::string_view bytes) = 0;
    // `key` = `value` and the blob `name` in one durable commit: after a stop both are kept or neither.
    virtual void write_with_blob(std::string_view key, std::int32_t value, std::string_view name,
                                 std::string_view bytes) = 0;
};

// Keeps the values in memory only; for tests and benchmarks.
class MemoryPrefStore final : public PrefStore {
public:
    [[nodiscard]] std::int32_t read(std::string_view key) override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void write(std::string_view key, std::int32_t value) override {
        values_[std::string(key)] = value;
        if (!refusal_.empty()) unsaved_.emplace(key);
    }
    [[nodiscard]] std::size_t unsaved_count() const noexcept override { return unsaved_.size(); }
    [[nodiscard]] std::string save_error() const override { return refusal_; }
    [[nodiscard]] std::string read_blob(std::string_view name) override {
        auto it = blobs_.find(name);
        return it == blobs_.end() ? std::string() : it->second;
    }
    void write_blob(std::string_view name, std::string_view bytes) override {
        if (bytes.empty())
            blobs_.erase(std::string(name));
        else
            blobs_[std::string(name)] = std::string(bytes);
        if (!refusal_.empty()) unsaved_.emplace(name);
    }
    void write_with_blob(std::string_view key, std::int32_t value, std::string_view name,
                         std::string_view bytes) override {
        write(key, value);
        write_blob(name, bytes);
    }
    [[nodiscard]] const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }
    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& blobs() const { return blobs_; }
    // From now on every write fails with `why`, as a full disk would make it.
    void refuse_writes(std::string why) { refusal_ = std::move(why); }

private:
    std::map<std::string, std::int32_t, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> blobs_;
    std::set<std::string, std::less<>> unsaved_;
    std::string refusal_;
};

}  // namespace engine
