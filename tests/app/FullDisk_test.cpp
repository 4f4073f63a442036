// The real executable on a completely full disk: a tmpfs of fixed size, filled, in a mount namespace
// of its own where the machine allows one (skipped where it does not).

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string run_script(const std::string& script, int& code) {
    std::string out;
    // As root the mount needs no namespace; otherwise one of its own, mapped to root, may allow it.
    const std::string sh = "sh -c '" + script + "'";
    const std::string command = "if [ \"$(id -u)\" = 0 ]; then " + sh + "; else unshare -rm " + sh + "; fi 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The text between the marker line "== NAME" and the next marker.
std::string part(const std::string& out, const std::string& name) {
    const auto from = out.find("== " + name + "\n");
    if (from == std::string::npos) return "";
    const auto to = out.find("\n== ", from + 1);
    return out.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(FullDiskTest, TheGameStartsAndPlaysOnAFullDiskAndSavesOnceThereIsSpace) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stuntline-full-disk-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    const std::string game = std::string(STUNTLINE_BINARY) + " --headless --data-dir " + d + "/data";
    // A step that changes the disk under a running game waits until the game has said it has the store
    // open (its answer, in a file beside the full disk), not a fixed time: on a slow machine the game
    // could otherwise open the store only after the change.
    const std::string said = d + ".said";
    const std::string wait_until_said =
        "said() { i=0; until grep -qF \"$1\" " + said + "; do i=$((i+1)); [ $i -gt 600 ] && break; sleep 0.05; done; }; ";
    const std::string script = wait_until_said +
        "mount -t tmpfs -o size=2m tmpfs " + d + " || { echo no-mount; exit 0; }; "
        "echo \"setpref Coins 5\" | " + game + " --script - >/dev/null; "
        "dd if=/dev/zero of=" + d + "/fill bs=4k >/dev/null 2>&1; "
        "echo \"== full\"; printf \"pref Coins\\nsetpref Coins 6\\n\" | " + game + " --script -; echo \"exit $?\"; "
        "echo \"== played\"; " + game + " --frames 300; echo \"exit $?\"; "
        "echo \"== space back\"; : >" + said + "; (echo \"pref Coins\"; said \"Coins = 5\"; rm " + d + "/fill; echo \"setpref Coins 8\"; "
        "echo \"pref Coins\") | " + game + " --script - >" + said + " 2>&1; code=$?; cat " + said + "; echo \"exit $code\"; "
        "echo \"== next\"; echo \"pref Coins\" | " + game + " --script -; echo \"exit $?\"; "
        // A disk that fills while the game plays: the writes go on in the log, which the file cannot take in.
        "echo \"== fills\"; : >" + said + "; (echo \"setpref Coins 9\"; echo \"pref Coins\"; said \"Coins = 9\"; "
        "dd if=/dev/zero of=" + d + "/fill bs=4k >/dev/null 2>&1; "
        "for i in $(seq 1 300); do echo \"setpref Key$i $i\"; done) | " + game + " --script - >" + said + " 2>&1; "
        "code=$?; cat " + said + "; echo \"exit $code\"; "
        "echo \"== still full\"; echo \"pref Key300\" | " + game + " --script -; echo \"exit $?\"; "
        "rm " + d + "/fill; "
        "echo \"== folded in\"; echo \"pref Key300\" | " + game + " --script -; echo \"exit $?\"; "
        "echo \"== clean\"; echo \"pref Key300\" | " + game + " --script -; echo \"exit $?\"; "
        "umount " + d;
    int code = 0;
    const std::string out = run_script(script, code);
    std::filesystem::remove_all(dir);
    std::filesystem::remove(said);
    if (out.find("no-mount") != std::string::npos || out.find("unshare:") != std::string::npos)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << out;
    ASSERT_EQ(code, 0) << out;

    const std::string full = part(out, "full");
    EXPECT_THAT(full, HasSubstr("Coins = 5")) << out;
    EXPECT_THAT(full, HasSubstr("is full: progress cannot be saved until there is space again"));
    EXPECT_THAT(full, HasSubstr("could not save Coins = 6"));
    EXPECT_THAT(full, HasSubstr("exit 1")) << "a script's lost value fails it";
    EXPECT_THAT(part(out, "played"), HasSubstr("exit 0")) << out;

    const std::string back = part(out, "space back");
    EXPECT_THAT(back, HasSubstr("Coins = 8")) << out;
    EXPECT_THAT(back, HasSubstr("can be written again"));
    EXPECT_THAT(back, HasSubstr("exit 0"));
    const std::string next = part(out, "next");
    EXPECT_THAT(next, HasSubstr("Coins = 8")) << out;
    EXPECT_THAT(next, Not(HasSubstr("warning")));
    EXPECT_THAT(next, Not(HasSubstr("error")));
    EXPECT_THAT(next, HasSubstr("exit 0"));

    EXPECT_THAT(part(out, "fills"), HasSubstr("Could not copy the write-ahead log into the save store")) << out;
    EXPECT_THAT(part(out, "fills"), HasSubstr("exit 0"));
    for (const char* start : {"still full", "folded in"}) {
        SCOPED_TRACE(start);
        EXPECT_THAT(part(out, start), HasSubstr("Key300 = 300")) << out;
        EXPECT_THAT(part(out, start), HasSubstr("the last session closed it but could not copy it in"));
        EXPECT_THAT(part(out, start), Not(HasSubstr("did not close it")));
    }
    EXPECT_THAT(part(out, "clean"), HasSubstr("Key300 = 300"));
    EXPECT_THAT(part(out, "clean"), Not(HasSubstr("write-ahead log"))) << "the log was folded in once there was space";
}

}  // namespace
}  // namespace app
