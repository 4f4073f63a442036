// Two copies of the real executable on one data directory: the second is refused at start, the
// first keeps the save, and a kill of the first leaves every write it acknowledged to the next start.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A headless game driven line by line through its standard input, answering on its standard output.
class DrivenGame {
public:
    explicit DrivenGame(const fs::path& data) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl("/bin/sh", "sh", "-c",
                    ("exec " + std::string(STUNTLINE_BINARY) + " --headless --script - --data-dir " + data.string() + " 2>&1").c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~DrivenGame() {
        if (to_ != nullptr) std::fclose(to_);
        if (from_ != nullptr) std::fclose(from_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    // Sends the lines and returns the output up to and with the line `until`.
    std::string send(const std::string& lines, const std::string& until) {
        std::fputs(lines.c_str(), to_);
        std::fflush(to_);
        std::string seen;
        char line[4096];
        while (std::fgets(line, sizeof line, from_) != nullptr) {
            seen += line;
            if (until + "\n" == line) break;
        }
        return seen;
    }
    // The shell became the game (exec), so this kills the game.
    void kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

struct Finished {
    int code;
    std::string out;
};

Finished run(const std::string& command) {
    Finished r{0, ""};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
    const int status = ::pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SecondCopyTest, IsRefusedAndTheKilledFirstCopyLosesNoAcknowledgedWrite) {
    const fs::path data = fs::temp_directory_path() / ("stuntline-second-copy-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string game = std::string(STUNTLINE_BINARY) + " --data-dir " + data.string();
    {
        DrivenGame first(data);
        std::string writes;
        for (int i = 1; i <= 300; ++i) writes += "setpref Coins " + std::to_string(i) + "\n";
        ASSERT_THAT(first.send(writes + "pref Coins\n", "Coins = 300"), HasSubstr("Coins = 300"));

        // Headless, and windowed: the window's start is refused before it looks for a display.
        for (const std::string& second : {"echo 'setpref Coins 99999' | " + game + " --headless --script -",
                                          "env -u DISPLAY -u WAYLAND_DISPLAY " + game + " --frames 1"}) {
            SCOPED_TRACE(second);
            const Finished refused = run(second);
            EXPECT_EQ(refused.code, 1) << refused.out;
            EXPECT_THAT(refused.out, HasSubstr("Another copy of the game is running on the data directory " +
                                               data.string()));
        }
        ASSERT_THAT(first.send("setpref Coins 301\npref Coins\n", "Coins = 301"), HasSubstr("Coins = 301"));
        first.kill();
    }
    const Finished next = run("echo 'pref Coins' | " + game + " --headless --script -");
    EXPECT_EQ(next.code, 0) << next.out;
    EXPECT_THAT(next.out, HasSubstr("Coins = 301"));
    EXPECT_THAT(next.out, ::testing::Not(HasSubstr("foreign")));
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".foreign-"), std::string::npos) << entry.path();
    fs::remove_all(data);
}

}  // namespace
}  // namespace app
