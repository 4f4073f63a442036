#pragma once
// Runs the `stuntline` executable with flags and a standard input, in a data directory of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace app {

struct Process {
    int code;
    std::string out;  // standard output and standard error
};

// The same in `data_dir`, which is kept; `env` (as for env(1), "NAME=value ...") is set for the run.
inline Process run_binary_in(const std::filesystem::path& data_dir, const std::string& args,
                             const std::string& stdin_text = "", const std::string& env = "") {
    static int runs = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("stuntline-run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(dir);
    auto input = dir / "stdin.txt";
    std::ofstream(input) << stdin_text;
    std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(STUNTLINE_BINARY) + " " + args +
                      " --data-dir " + data_dir.string() + " < " + input.string() + " 2>&1";
    Process p{0, ""};
    FILE* pipe = ::popen(cmd.c_str(), "r");
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) p.out.append(buf, n);
    int status = ::pclose(pipe);
    p.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove_all(dir);
    return p;
}

inline Process run_binary(const std::string& args, const std::string& stdin_text = "") {
    static int runs = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("stuntline-data-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    Process p = run_binary_in(dir, args, stdin_text);
    std::filesystem::remove_all(dir);
    return p;
}

}  // namespace app
