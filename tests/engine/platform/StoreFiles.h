#pragma once
// Files of save stores for the store's tests: a scratch directory, raw bytes, a second connection
// and a damaged store.

#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/platform/SqlitePrefStore.h"

namespace engine {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A second connection to the same file, standing in for another program.
class RawDb {
public:
    explicit RawDb(const fs::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    void exec(const std::string& sql) {
        char* error = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        std::string message = error != nullptr ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
    }

private:
    sqlite3* db_ = nullptr;
};

// Runs `session` in a child process that reports on the write end of a pipe; `session` ends with
// _exit or a kill, never by returning. Returns the child and sets `reports` to the read end.
inline pid_t fork_session(int& reports, const std::function<void(int report)>& session) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        session(fds[1]);
        _exit(4);
    }
    close(fds[1]);
    reports = fds[0];
    return child;
}

// A session on `file` that writes `writes` and is killed, leaving its log behind.
inline void killed_session(const fs::path& file, const std::vector<std::pair<std::string, std::int32_t>>& writes) {
    int reports = -1;
    pid_t child = fork_session(reports, [&](int) {
        Log quiet;
        SqlitePrefStore store(file, quiet);
        for (const auto& [key, value] : writes) store.write(key, value);
        kill(getpid(), SIGKILL);
    });
    ASSERT_GE(child, 0);
    close(reports);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(fs::path(file) += "-wal"));
}

// The logs kept aside beside the store: "prefs.sqlite-wal.foreign-YYYYMMDD-HHMMSS".
inline std::vector<fs::path> logs_kept_aside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("prefs.sqlite-wal.foreign-")) found.push_back(entry.path());
    return found;
}

class SqlitePrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stuntline-prefstore-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.sqlite";
        log_.add_sink(capture_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<SqlitePrefStore> open(std::chrono::milliseconds timeout = SqlitePrefStore::default_busy_timeout) {
        return std::make_unique<SqlitePrefStore>(file_, log_, timeout);
    }

    std::vector<LogLine> lines(LogLevel level) const {
        std::vector<LogLine> found;
        for (auto& line : capture_->lines())
            if (line.level == level) found.push_back(line);
        return found;
    }

    // "prefs.sqlite.damaged-YYYYMMDD-HHMMSS", perhaps with "-N" after it.
    static bool is_moved_aside_name(const std::string& name) {
        const std::string prefix = "prefs.sqlite.damaged-";
        const std::string shape = "dddddddd-dddddd";
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + shape.size()) return false;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            char c = name[prefix.size() + i];
            if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
        }
        auto rest = name.substr(prefix.size() + shape.size());
        return rest.empty() || (rest.size() > 1 && rest[0] == '-' &&
                                std::all_of(rest.begin() + 1, rest.end(), [](char c) { return std::isdigit(c); }));
    }

    // The files next to the store whose names say they were moved aside.
    std::vector<fs::path> moved_aside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (is_moved_aside_name(entry.path().filename().string())) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    fs::path file_;
    Log log_;
    std::shared_ptr<CaptureSink> capture_ = std::make_shared<CaptureSink>();
};

// Leaves a store of this game whose rows sit on many pages and damages its last page.
inline void make_damaged_store(const fs::path& file, Log& log) {
    { SqlitePrefStore store(file, log); }
    {
        RawDb raw(file);
        std::string fill = "BEGIN";
        for (int i = 0; i < 300; ++i)
            fill += "; INSERT INTO prefs (key, value) VALUES ('key" + std::to_string(1000 + i) + "', " + std::to_string(i + 1) + ")";
        raw.exec(fill + "; COMMIT");
        raw.exec("PRAGMA journal_mode=DELETE");  // everything into the main file, no log beside it
    }
    auto bytes = slurp(file);
    ASSERT_GT(bytes.size(), 4096u);
    std::fill(bytes.end() - 1024, bytes.end(), '\xA5');
    put(file, bytes);
}

}  // namespace engine
