/*
 * Turns driving controls into text and back, and records or replays them step by step. Reading
 * goes from open_regular through FdBuffer and next_line to parse_tape, which checks the lines, and
 * on to check_drive, which checks that the sections form one drive. For writing, TapeRecorder
 * gathers sections with begin_section, tape_text formats them and TapeFile puts them into a file
 * it opened beforehand. Recorder and player both take a different car object as the start of a new
 * section. Input that breaks the format and files that cannot be opened or written end in a
 * TapeError.
 */
#include "app/ControlTapes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <streambuf>

namespace app {

namespace {

constexpr const char* kMagic = "stuntline controls 1";
constexpr std::size_t kMaxMaths = 32;

// A maths library's name: letters, digits and . _ + -.
bool maths_name(const std::string& s) {
    // 1 to 32 characters pass. The explicit ranges below keep the answer independent of the
    // locale.
    if (s.empty() || s.size() > kMaxMaths) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '+' || c == '-';
    });
}

// %a prints the binary value without rounding and a float fits a double exactly, so strtod gets
// the same bits back; 0.5 becomes, for instance, 0x1p-1.
std::string hex(float x) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(x));
    return buf;
}

std::string quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

// Reads an open file descriptor through a stream.
class FdBuffer final : public std::streambuf {
public:
    // The descriptor is only borrowed; read_tape opens and closes it.
    explicit FdBuffer(int fd) : fd_(fd) {}

protected:
    // The stream calls this when its buffer is used up. It refills the buffer and returns the
    // first new character without consuming it; a read interrupted by a signal is tried again.
    int_type underflow() override {
        ssize_t n = 0;
        do {
            n = ::read(fd_, buffer_, sizeof buffer_);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    char buffer_[1 << 16];
};

// Opens `file` without blocking on a FIFO and refuses anything but a regular file; -1 with `why` set.
int open_regular(const std::filesystem::path& file, int flags, std::string& why) {
    // The mode 0644 matters only when O_CREAT makes a new file.
    const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, because building the message may change errno.
        const int error = errno;
        if (error == ENXIO) why = "it is not a regular file";  // a FIFO that nobody reads
        else if (error == EISDIR) why = "it is a folder";
        else if (error == ENOENT && (flags & O_CREAT) && file.has_parent_path()) why = "there is no folder " + quoted(file.parent_path());
        else why = std::strerror(error);
        return -1;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that
    // will be used. A folder opened for reading gets this far and is refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return -1;
    }
    // Regular files never block; the flag only kept the open from waiting.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The caller now owns the descriptor and must close it.
    return fd;
}

enum class LineRead { Line, End, TooLong };

// The next line without its '\n'; refuses one longer than max_tape_line without reading on.
LineRead next_line(std::streambuf& in, std::string& line) {
    line.clear();
    using traits = std::streambuf::traits_type;
    for (auto c = in.sbumpc(); !traits::eq_int_type(c, traits::eof()); c = in.sbumpc()) {
        if (traits::to_char_type(c) == '\n') return LineRead::Line;
        // Tested before adding: 200 characters still fit, and the 201st ends the read.
        if (line.size() == max_tape_line) return LineRead::TooLong;
        line += traits::to_char_type(c);
    }
    // A last line without '\n' still counts as a line; only an empty remainder is the end.
    return line.empty() ? LineRead::End : LineRead::Line;
}

}  // namespace

std::vector<TapeSection> parse_tape(std::istream& in, const std::string& label, std::string* maths) {
    // Always throws, so the code after a call to it can rely on the condition it checked.
    auto fail = [&](int line, const std::string& what) {
        throw TapeError("controls file " + label + ", line " + std::to_string(line) + ": " + what);
    };
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) fail(1, "nothing to read");
    std::string text;
    int n = 0;
    auto read = [&] {
        const LineRead got = next_line(*buffer, text);
        if (got == LineRead::End) return false;
        // Blank lines count too, which keeps the numbers in messages equal to those in the file.
        ++n;
        if (got == LineRead::TooLong)
            fail(n, "a line of more than " + std::to_string(max_tape_line) + " characters; no valid line is that long");
        return true;
    };
    if (!read() || text != kMagic) fail(1, std::string("expected \"") + kMagic + "\"");
    if (maths) maths->clear();
    std::vector<TapeSection> sections;
    // The step count promised by the latest header. A surplus is refused at the first extra step,
    // a shortage at the next header or at the end of the file.
    std::size_t expected = 0;
    bool named = false;
    while (read()) {
        if (text.empty()) continue;
        std::istringstream words(text);
        if (text.rfind("maths ", 0) == 0) {
            if (named || !sections.empty()) fail(n, "a \"maths\" line belongs once before the first \"level\" line");
            const std::string name = text.substr(6);
            if (!maths_name(name))
                fail(n, "expected \"maths NAME\", a name of up to " + std::to_string(kMaxMaths) +
                            " letters, digits and . _ + -");
            named = true;
            if (maths) *maths = name;
            continue;
        }
        if (text.rfind("level ", 0) == 0) {
            if (!sections.empty() && sections.back().steps.size() != expected)
                fail(n, "the section before has " + std::to_string(sections.back().steps.size()) + " steps, not " +
                            std::to_string(expected));
            std::string w1, w2, w3;
            TapeSection s;
            s.line = n;
            long long steps = -1;
            // eof() holds only if the last number ends the line, so anything after it, even a
            // space, is refused.
            if (!(words >> w1 >> s.level >> w2 >> s.car >> w3 >> steps) || w2 != "car" || w3 != "steps" || !words.eof())
                fail(n, "expected \"level L car C steps N\"");
            if (s.level < 1 || s.level > 40 || s.car < 0 || s.car > 9 || steps < 0 || steps > 100'000'000)
                fail(n, "level 1 to 40, car 0 to 9 and a step count, 0 or more");
            expected = static_cast<std::size_t>(steps);
            // The count is a claim until the steps are there: no more room than a long drive needs.
            s.steps.reserve(std::min<std::size_t>(expected, 1 << 16));
            sections.push_back(std::move(s));
            continue;
        }
        if (sections.empty()) fail(n, "a step before the first \"level\" line");
        std::string t, b, st;
        int hand = -1;
        // The three floats are read as words because number() below hands them to strtod, which
        // takes the hexadecimal form.
        if (!(words >> t >> b >> st >> hand) || !words.eof() || (hand != 0 && hand != 1))
            fail(n, "expected throttle, brake, steer and 0 or 1");
        auto number = [&](const std::string& w, float lo, float hi) {
            char* end = nullptr;
            double v = std::strtod(w.c_str(), &end);
            // The whole word must be a number: 0x1p-2 gives 0.25 and 0.5x is refused. strtod also
            // accepts nan and inf, which isfinite turns away; both ends of the range are allowed.
            if (end != w.c_str() + w.size() || !std::isfinite(v) || v < lo || v > hi)
                fail(n, "'" + w + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return static_cast<float>(v);
        };
        vehicle::CarControls c;
        c.throttle = number(t, 0, 1);
        c.brake = number(b, 0, 1);
        c.steer = number(st, -1, 1);
        c.handbrake = hand == 1;
        if (sections.back().steps.size() >= expected) fail(n, "more steps than the section's header says");
        sections.back().steps.push_back(c);
    }
    if (sections.empty()) fail(n, "no section");
    if (sections.back().steps.size() != expected)
        fail(n, "the last section has " + std::to_string(sections.back().steps.size()) + " steps, not " +
                    std::to_string(expected));
    return sections;
}

// The first section may be any level; from there each must be one higher, with the same car.
// Levels 3, 4, 5 pass, while 3, 5 fails because 4 is missing.
void check_drive(const std::vector<TapeSection>& sections, const std::string& label) {
    auto fail = [&](const TapeSection& s, const std::string& what) {
        throw TapeError("controls file " + label + ", line " + std::to_string(s.line) + ": " + what);
    };
    if (sections.empty()) throw TapeError("controls file " + label + ": no section");
    const TapeSection& first = sections.front();
    for (std::size_t i = 1; i < sections.size(); ++i) {
        const TapeSection& s = sections[i];
        const TapeSection& before = sections[i - 1];
        const std::string what = "level " + std::to_string(s.level);
        // Looked for before the order is checked, so that 3, 4, 3 is reported as a repeat with the
        // line of the first, not as a step backwards.
        for (std::size_t j = 0; j < i; ++j)
            if (sections[j].level == s.level)
                fail(s, what + " a second time (first on line " + std::to_string(sections[j].line) +
                            "): a replay drives each level once");
        if (s.level < before.level)
            fail(s, what + " after level " + std::to_string(before.level) +
                        ": a replay drives the levels in order, going on with Next after each finish");
        if (s.level > before.level + 1)
            fail(s, what + " after level " + std::to_string(before.level) + ": level " +
                        std::to_string(before.level + 1) + " is missing");
        if (s.car != first.car)
            fail(s, "car " + std::to_string(s.car) + ", but the drive starts with car " + std::to_string(first.car) +
                        " (line " + std::to_string(first.line) + "): a replay keeps the car it starts with");
    }
}

std::vector<TapeSection> read_tape(const std::filesystem::path& file, std::string* maths) {
    std::string why;
    const int fd = open_regular(file, O_RDONLY, why);
    if (fd < 0) throw TapeError("cannot read the controls file " + quoted(file) + ": " + why);
    std::vector<TapeSection> sections;
    try {
        FdBuffer buffer(fd);
        std::istream in(&buffer);
        sections = parse_tape(in, quoted(file), maths);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    // Outside the try block because the descriptor is already closed, so a refusal here needs no
    // cleaning up.
    check_drive(sections, quoted(file));
    return sections;
}

TapeFile::TapeFile(std::filesystem::path file) : file_(std::move(file)) {
    std::string why;
    std::error_code ec;
    // Must come before the open, which would create the file. symlink_status does not follow
    // links, so a link to nothing counts as existing and is never removed by the destructor.
    created_ = !std::filesystem::exists(std::filesystem::symlink_status(file_, ec));
    // Not truncated here: a run that ends early leaves what the file held.
    fd_ = open_regular(file_, O_WRONLY | O_CREAT, why);
    if (fd_ < 0) throw TapeError("cannot write the controls file " + quoted(file_) + ": " + why);
}

TapeFile::~TapeFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    // A run that never got to write leaves no empty file behind.
    if (created_ && !written_) ::unlink(file_.c_str());
}

// Each header takes its count from the steps themselves, so the two agree when parse_tape reads
// them back. The `line` field is not written.
std::string tape_text(const std::vector<TapeSection>& sections) {
    std::string text = std::string(kMagic) + "\nmaths " STUNTLINE_MATHS "\n";
    for (const TapeSection& s : sections) {
        text += "level " + std::to_string(s.level) + " car " + std::to_string(s.car) + " steps " +
                std::to_string(s.steps.size()) + "\n";
        for (const auto& c : s.steps)
            text += hex(c.throttle) + ' ' + hex(c.brake) + ' ' + hex(c.steer) + ' ' + (c.handbrake ? '1' : '0') + '\n';
    }
    return text;
}

void TapeFile::write(const std::vector<TapeSection>& sections) {
    // Formatted in full before the file is touched, so a failure up to here leaves the old
    // contents.
    const std::string text = tape_text(sections);
    auto fail = [&] {
        throw TapeError("could not finish writing the controls file " + quoted(file_) + ": " + std::strerror(errno));
    };
    // Emptied and rewound, so that a second call replaces the first text instead of adding to it.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) fail();
    // write may take only part: if 600 of 1000 bytes go through, the next round starts at byte
    // 600.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so this gives fail() a reason to print.
        if (n == 0) errno = EIO;
        if (n <= 0) fail();
        done += static_cast<std::size_t>(n);
    }
    // Waits for the data to reach the device, which brings out errors that write did not report.
    // written_ is set only after that, so a file created here is removed again if writing it
    // failed.
    if (::fsync(fd_) != 0) fail();
    written_ = true;
}

// The names are compared as exact text. An empty one means that the file had no maths line.
std::string tape_maths_note(const std::string& maths) {
    if (maths == STUNTLINE_MATHS) return {};
    return std::string("it was recorded with ") + (maths.empty() ? "maths an older game did not name" : "the maths " + maths) +
           ", this game computes with " STUNTLINE_MATHS "; it may not drive the same";
}

void write_tape(const std::filesystem::path& file, const std::vector<TapeSection>& sections) {
    TapeFile(file).write(sections);
}

void begin_section(std::vector<TapeSection>& sections, int level, int car) {
    // With levels 3, 4 recorded, a new start of 4 drops the old 4 and keeps 3. A start of 6 clears
    // both, and the drive begins at 6.
    if (!sections.empty() && sections.back().level == level && sections.back().car == car) {
        sections.pop_back();
    } else if (!sections.empty() && (level != sections.back().level + 1 || car != sections.front().car)) {
        sections.clear();
    }
    sections.push_back({level, car, {}});
}

void TapeRecorder::step(const vehicle::CarController& car, vehicle::CarControls& controls) {
    // The source fills in the controls first, so what gets recorded is what the car receives.
    if (source_) source_->step(car, controls);
    if (car_.get() != &car) {
        car_ = &car;
        // Read when a new car takes its first step. car_ starts out empty, so the first call
        // always comes through here and sections_ is never empty below.
        begin_section(sections_, prefs_.read("OpenedLevel"), prefs_.read("Player"));
    }
    sections_.back().steps.push_back(controls);
}

void TapePlayer::step(const vehicle::CarController& car, vehicle::CarControls& controls) {
    if (car_.get() != &car) {
        car_ = &car;
        // From -1 the first car gets section 0. Each new car moves on by one, whatever level it is
        // in, and starts at that section's first step.
        ++section_;
        next_ = 0;
    }
    // More cars than sections: the extra ones get default controls.
    if (section_ < 0 || static_cast<std::size_t>(section_) >= sections_.size()) {
        controls = {};
        return;
    }
    const auto& steps = sections_[static_cast<std::size_t>(section_)].steps;
    controls = next_ < steps.size() ? steps[next_] : vehicle::CarControls{};
    ++next_;
}

}  // namespace app
