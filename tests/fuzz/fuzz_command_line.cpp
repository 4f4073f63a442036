// The command line on any arguments (the input split at NUL bytes): options, or a message with
// exit code 0 or 2, and nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"stuntline"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(std::move(word));
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    auto result = app::parse_options(static_cast<int>(words.size()), argv.data());
    if (result.options) {
        if (result.exit_code != 0 || !result.message.empty()) std::abort();
    } else if (result.message.empty() || (result.exit_code != 0 && result.exit_code != 2)) {
        std::abort();
    }
    return 0;
}
