/*
 * Encodes drives made in code, damages or edits the bytes, and checks that decoding gives back an
 * equal drive or throws a DriveError with the expected words. keyboard_minute supplies the
 * starting drive, and the tests shorten it where size does not matter. To get past the check at
 * the end of the bytes, a test strips it with body_of, edits the body and seals it again with
 * with_check, so that the field checks behind it are reached. The edits use byte offsets worked
 * out by hand, so a change of layout in encode_drive must be followed here.
 */
#include "engine/core/Crc32.h"
#include "game/ghost/BestDrive.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace game {
namespace {

using ::testing::HasSubstr;

// A keyboard drive: long runs of full throttle and full lock, a tap of the handbrake.
BestDrive keyboard_minute() {
    // 6000 hundredths are 60 seconds, so the 3000 steps below come to 50 a second.
    BestDrive d;
    d.level = 3;
    d.car = 2;
    d.hundredths = 6000;
    d.version = "0.1.0";
    d.maths = STUNTLINE_MATHS;
    for (int i = 0; i < 3000; ++i) {
        vehicle::CarControls c;
        c.throttle = 1;
        // Changes every 150 steps: 0 to 149 straight, 150 to 299 at 1, 300 to 449 at -1, then
        // again from the start.
        c.steer = (i / 150) % 3 == 0 ? 0.0f : ((i / 150) % 3 == 1 ? 1.0f : -1.0f);
        c.handbrake = i % 700 < 10;
        // On for the last 19 steps of each thousand, 981 to 999, with the throttle still held.
        c.brake = i % 1000 > 980 ? 1.0f : 0.0f;
        d.steps.push_back(c);
    }
    return d;
}

std::string with_check(std::string body) {
    // The check covers everything before it and is appended low byte first.
    const std::uint32_t c = engine::crc32(body);
    for (int i = 0; i < 4; ++i) body += static_cast<char>((c >> (8 * i)) & 0xFF);
    return body;
}
// Needs at least the four bytes of the check; with fewer, the unsigned subtraction wraps.
std::string body_of(const std::string& bytes) { return bytes.substr(0, bytes.size() - 4); }

TEST(BestDriveTest, RoundTripsToTheBitAndAKeyboardMinuteIsSmall) {
    BestDrive d = keyboard_minute();
    d.steps[7].steer = -0.123456789f;  // any float, exactly
    // The smallest float above zero, which rounding or flushing to zero would lose.
    d.steps[8].steer = std::numeric_limits<float>::denorm_min();
    const std::string bytes = encode_drive(d);
    EXPECT_EQ(decode_drive(bytes), d);
    // Even one byte a step would take 3000, so the bound holds only while equal steps are packed
    // into runs.
    EXPECT_LT(bytes.size(), 1024u) << "a minute's keyboard drive takes " << bytes.size() << " bytes";
    BestDrive target = d;
    target.target = true;
    EXPECT_TRUE(decode_drive(encode_drive(target)).target);
}

TEST(BestDriveTest, EveryCutAndEveryFlippedBitIsRefusedWithWhatIsWrong) {
    BestDrive d = keyboard_minute();
    // The loops below decode once or twice per byte, so a short drive keeps them quick.
    d.steps.resize(200);
    const std::string bytes = encode_drive(d);
    for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_THROW((void)decode_drive(bytes.substr(0, n)), DriveError) << n;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string flipped = bytes;
        // Turns one bit in each byte; CRC-32 detects any change of a single bit.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
        EXPECT_THROW((void)decode_drive(flipped), DriveError) << i;
    }
    try {
        std::string flipped = bytes;
        // Byte 20 is the kind, after 7 bytes of name, 1 of format and 12 of level, car and time.
        // Hearing "damaged" shows that the check is judged before the field.
        flipped[20] ^= 1;
        (void)decode_drive(flipped);
    } catch (const DriveError& e) {
        EXPECT_THAT(e.what(), HasSubstr("damaged"));
    }
}

// Drives kept before they named their maths (format 1: no maths field) still read, and say so.
TEST(BestDriveTest, AFormatOneDriveReadsWithItsMathsUnnamed) {
    BestDrive d = keyboard_minute();
    d.steps.resize(40);
    std::string body = body_of(encode_drive(d));
    // Skips name, format, level with car and time, kind, and the version with its length byte: 27
    // for "0.1.0".
    const std::size_t maths_at = 7 + 1 + 12 + 1 + 1 + d.version.size();
    body[7] = '\x01';
    // Removes the length byte along with the text.
    body.erase(maths_at, 1 + d.maths.size());
    const BestDrive old = decode_drive(with_check(body));
    EXPECT_EQ(old.maths, "");
    EXPECT_EQ(old.steps, d.steps);
    EXPECT_EQ(old.hundredths, d.hundredths);
    EXPECT_EQ(maths_note(d), "");
    EXPECT_THAT(maths_note(old), HasSubstr("did not name"));
    BestDrive other = d;
    other.maths = "glibc-2.36";
    EXPECT_THAT(maths_note(other), HasSubstr("glibc-2.36"));
}

// Edited bytes with a check forged to match: each field is still checked against what a drive can hold.
TEST(BestDriveTest, ForgedDrivesAreRefusedByWhatTheyHold) {
    BestDrive one = keyboard_minute();
    one.steps.resize(1);
    const std::string good = body_of(encode_drive(one));
    const std::size_t version_at = 7 + 1 + 12 + 1;  // name, format, level car time, kind
    const std::size_t maths_at = version_at + 1 + one.version.size();
    const std::size_t count_at = maths_at + 1 + one.maths.size();
    const std::size_t steps_at = count_at + 4;
    // Works on its own copy, so good stays intact for the next case.
    auto set_u32 = [](std::string s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    auto nan_throttle = [&] {
        std::string s = good.substr(0, steps_at);
        s += '\x01';  // one step
        s += '\x01';  // throttle changes
        const float nan = std::nanf("");
        std::uint32_t bits;
        std::memcpy(&bits, &nan, 4);
        // The four '0' characters only make room; the bits of the NaN overwrite them, after the
        // run length and the change mask.
        return set_u32(s + "0000", steps_at + 2, bits);
    };
    // Each case spoils one thing and names the words its own refusal must contain. The zero format
    // byte is built as std::string(1, '\0') because the literal "\0" counts as empty and would
    // delete the byte.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"not a drive", with_check("PNG and more"), "not a drive"},
        {"a later format", with_check(std::string(good).replace(7, 1, "\x03")), "format 3"},
        {"format 0", with_check(std::string(good).replace(7, 1, std::string(1, '\0'))), "format 0"},
        {"a maths name past its bound", with_check(std::string(good).replace(maths_at, 1, "\x21")), "maths"},
        {"level 0", with_check(set_u32(good, 8, 0)), "level 0"},
        {"a car past the garage", with_check(set_u32(good, 12, 100)), "car 100"},
        {"no time", with_check(set_u32(good, 16, 0)), "time"},
        {"a billion steps", with_check(set_u32(good, count_at, 1000000000)), "1000000000 steps"},
        {"no steps", with_check(set_u32(good, count_at, 0)), "0 steps"},
        {"a run past the count", with_check(std::string(good).replace(steps_at, 1, "\x05")), "do not add up"},
        {"a throttle that is not a number", with_check(nan_throttle()), "out of its range"},
        {"bytes after the last step", with_check(good + "x"), "goes on"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)decode_drive(c.bytes);
            // Without this, a forged drive that decodes would pass unnoticed.
            ADD_FAILURE() << "read as a drive";
        } catch (const DriveError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says));
        }
    }
}

}  // namespace
}  // namespace game
