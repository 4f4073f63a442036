/*
 * Turns a recorded drive into a compact byte string and back, and names the entries it is kept
 * under. Encoding writes a header, then runs of equal steps holding just the controls that
 * changed, then a checksum. Decoding verifies the checksum first and then reads the same fields in
 * the same order, so a change to the layout needs both sides and a new format number.
 */
#include "game/ghost/BestDrive.h"

#include "engine/core/Crc32.h"
#include "engine/core/Printable.h"

#include <array>
#include <cstring>

#include "game/saved_state/SavedStateKeys.h"

namespace game {

namespace {

constexpr std::string_view kMagic = "STGHOST";
constexpr std::uint8_t kFormat = 2;  // 1: without the maths
constexpr std::size_t kMaxVersion = 64;
constexpr std::size_t kMaxMaths = 32;

// The first three bits say that a float follows in the stream; the handbrake bit is itself the
// value, so it is written for each run and not as a change.
enum : std::uint8_t { kThrottle = 1, kBrake = 2, kSteer = 4, kHandbrake = 8 };

// Low byte first on any machine: 0x01020304 becomes 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Seven bits a byte, lowest first, with the top bit meaning that more follow: 300 becomes AC 02,
// and a length below 128 takes one byte.
void put_varint(std::string& out, std::uint32_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}
void put_float(std::string& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put_u32(out, bits);
}

// Reads forward through borrowed bytes, which must outlive it. Each read is checked against what
// is left before the position moves; the name passed in ends up in the error text.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    [[nodiscard]] std::size_t left() const { return bytes_.size() - at_; }
    std::uint8_t u8(const char* what) {
        need(1, what);
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint32_t u32(const char* what) {
        need(4, what);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(bytes_[at_++])} << (8 * i);
        return v;
    }
    std::uint32_t varint(const char* what) {
        std::uint32_t v = 0;
        // Five groups of seven bits are enough for 32 bits; a fifth byte that still announces
        // another one is refused.
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = u8(what);
            v |= std::uint32_t{b & 0x7Fu} << shift;
            if ((b & 0x80) == 0) return v;
        }
        throw DriveError(std::string("its ") + what + " is not a number");
    }
    float f32(const char* what) {
        const std::uint32_t bits = u32(what);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string_view take(std::size_t n, const char* what) {
        need(n, what);
        auto s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    void need(std::size_t n, const char* what) const {
        // Comparing with what is left avoids adding n to the position, a sum that could overflow.
        if (left() < n) throw DriveError(std::string("it ends in the middle of its ") + what);
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// A control that a driver can give: finite and in its range. Anything else is damage or an edit.
bool in_range(float v, float lo, float hi) { return v >= lo && v <= hi; }

}  // namespace

std::string drive_key(std::int32_t level) { return saved_state::keys::drive(level); }
// Level 7 gives "Ghost7", and set_aside_key turns that into "Ghost7.setaside".
std::string imported_key(std::int32_t level) { return "Ghost" + std::to_string(level); }
std::string set_aside_key(std::string_view key) { return std::string(key) + ".setaside"; }

std::string maths_note(const BestDrive& d) {
    if (d.maths == STUNTLINE_MATHS) return {};
    return std::string("it was computed with ") + (d.maths.empty() ? "maths an older game did not name" : "the maths " + engine::printable(d.maths)) +
           ", this game's are " + STUNTLINE_MATHS;
}

std::string encode_drive(const BestDrive& d) {
    std::string out(kMagic);
    out += static_cast<char>(kFormat);
    put_u32(out, static_cast<std::uint32_t>(d.level));
    put_u32(out, static_cast<std::uint32_t>(d.car));
    put_u32(out, static_cast<std::uint32_t>(d.hundredths));
    out += static_cast<char>(d.target ? 1 : 0);
    // Cut to the limit that decode_drive enforces, which also lets the length fit in one byte. A
    // longer version therefore does not come back whole.
    const std::string version = d.version.substr(0, kMaxVersion);
    out += static_cast<char>(version.size());
    out += version;
    const std::string maths = d.maths.substr(0, kMaxMaths);
    out += static_cast<char>(maths.size());
    out += maths;
    put_u32(out, static_cast<std::uint32_t>(d.steps.size()));
    // The first run is compared with default controls, and decode_drive must start from the same
    // ones.
    vehicle::CarControls last{};
    for (std::size_t i = 0; i < d.steps.size();) {
        // Three equal steps that differ from the run before only in steer, with the handbrake off,
        // take 6 bytes: length 3, mask 4 and four bytes of float.
        std::size_t n = 1;
        while (i + n < d.steps.size() && d.steps[i + n] == d.steps[i]) ++n;
        const auto& c = d.steps[i];
        std::uint8_t mask = c.handbrake ? kHandbrake : 0;
        if (c.throttle != last.throttle) mask |= kThrottle;
        if (c.brake != last.brake) mask |= kBrake;
        if (c.steer != last.steer) mask |= kSteer;
        put_varint(out, static_cast<std::uint32_t>(n));
        out += static_cast<char>(mask);
        if (mask & kThrottle) put_float(out, c.throttle);
        if (mask & kBrake) put_float(out, c.brake);
        if (mask & kSteer) put_float(out, c.steer);
        last = c;
        i += n;
    }
    // The checksum is computed before put_u32 appends to the string, so it does not cover itself.
    put_u32(out, engine::crc32(out));
    return out;
}

BestDrive decode_drive(std::string_view bytes) {
    if (bytes.size() < kMagic.size() + 1 || bytes.substr(0, kMagic.size()) != kMagic)
        throw DriveError("it is not a drive of this game");
    // The minimum is 12 bytes: seven of name, one of format and four of checksum. It also keeps
    // the subtraction below from wrapping.
    if (bytes.size() < kMagic.size() + 5) throw DriveError("it is cut short");
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader tail(bytes.substr(bytes.size() - 4));
    // Checked before the fields, so damage is reported as damage and not as an odd level or time.
    // The fields are still bounded below, since a matching check says nothing about their ranges.
    if (tail.u32("check") != engine::crc32(body)) throw DriveError("it is damaged (its check does not match its bytes)");
    Reader in(body);
    (void)in.take(kMagic.size(), "name");
    const auto format = in.u8("format");
    if (format < 1 || format > kFormat)
        throw DriveError("it is of format " + std::to_string(format) + ", this game reads 1 to " + std::to_string(kFormat));
    BestDrive d;
    d.level = static_cast<std::int32_t>(in.u32("level"));
    d.car = static_cast<std::int32_t>(in.u32("car"));
    d.hundredths = static_cast<std::int32_t>(in.u32("time"));
    // The number was read unsigned, so FFFFFFFF arrives here as -1 and is refused.
    if (d.level < 1 || d.level > 999) throw DriveError("its level " + std::to_string(d.level) + " is no level");
    if (d.car < 0 || d.car > 99) throw DriveError("its car " + std::to_string(d.car) + " is no car");
    if (d.hundredths <= 0) throw DriveError("its time is not a time");
    const std::uint8_t target = in.u8("kind");
    if (target > 1) throw DriveError("its kind is neither the player's nor a target");
    d.target = target == 1;
    const std::uint8_t version_size = in.u8("version");
    if (version_size > kMaxVersion) throw DriveError("its version is too long");
    d.version = std::string(in.take(version_size, "version"));
    // Format 1 has no such field; maths then stays empty, and maths_note words that case
    // separately.
    if (format >= 2) {
        const std::uint8_t maths_size = in.u8("maths");
        if (maths_size > kMaxMaths) throw DriveError("its maths are too long a name");
        d.maths = std::string(in.take(maths_size, "maths"));
    }
    const std::uint32_t count = in.u32("step count");
    // Must come before the reserve, which would otherwise take its size straight from the data.
    if (count == 0 || count > kMaxDriveSteps)
        throw DriveError("it holds " + std::to_string(count) + " steps; a drive holds 1 to " +
                         std::to_string(kMaxDriveSteps));
    d.steps.reserve(count);
    // Lives outside the loop because a control whose bit is clear keeps its value from the run
    // before.
    vehicle::CarControls c{};
    while (d.steps.size() < count) {
        const std::uint32_t n = in.varint("steps");
        // A zero length would add no steps. With 10 steps announced and 8 read, a run of 3 is
        // refused before it is inserted.
        if (n == 0 || n > count - d.steps.size()) throw DriveError("its steps do not add up to its step count");
        const std::uint8_t mask = in.u8("steps");
        if (mask & ~(kThrottle | kBrake | kSteer | kHandbrake)) throw DriveError("a step of it is not a step");
        if (mask & kThrottle) c.throttle = in.f32("steps");
        if (mask & kBrake) c.brake = in.f32("steps");
        if (mask & kSteer) c.steer = in.f32("steps");
        c.handbrake = (mask & kHandbrake) != 0;
        // A NaN fails these comparisons too, so it does not reach the steps.
        if (!in_range(c.throttle, 0, 1) || !in_range(c.brake, 0, 1) || !in_range(c.steer, -1, 1))
            throw DriveError("step " + std::to_string(d.steps.size() + 1) + " holds a control out of its range");
        d.steps.insert(d.steps.end(), n, c);
    }
    if (in.left() != 0) throw DriveError("it goes on after its last step");
    return d;
}

}  // namespace game
