/*
 * Checks the readers that turn text into numbers, using tables that pair each input with the error
 * and value expected back. Whole numbers, reals and fixed-length lists are read first under
 * whatever locale the process has. The last test then repeats a few reads inside the lifetime of a
 * guard object that switches the decimal point to a comma. That switch affects the whole process,
 * so the guard saves the old settings and its destructor puts them back.
 */
#include "engine/core/NumberText.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr auto ok = NumberError::None;
constexpr auto nan_ = NumberError::NotANumber;
constexpr auto range = NumberError::OutOfRange;

TEST(NumberTextTest, WholeNumbersAreDecimalDigitsAndNothingElse) {
    struct Case {
        const char* text;
        NumberError error;
        long long value;
    } cases[] = {
        {"0", ok, 0},
        {"-0", ok, 0},
        {"42", ok, 42},
        {"-17", ok, -17},
        {"007", ok, 7},
        {"9223372036854775807", ok, 9223372036854775807LL},
        {"9223372036854775808", range, 0},
        {"-99999999999999999999", range, 0},
        {"", nan_, 0},
        {"-", nan_, 0},
        {"+5", nan_, 0},
        {" 5", nan_, 0},
        {"5 ", nan_, 0},
        {"\t5", nan_, 0},
        {"0x10", nan_, 0},
        {"1e3", nan_, 0},
        {"1.5", nan_, 0},
        {"1,000", nan_, 0},
        {"12abc", nan_, 0},
        {"inf", nan_, 0},
    };
    for (const auto& c : cases) {
        const auto r = read_number<long long>(c.text);
        EXPECT_EQ(r.error, c.error) << "'" << c.text << "'";
        // The value is compared on error rows too: a refused text must give 0, not a clamped or
        // half-read number. "9223372036854775808" is one above the largest long long and gives
        // range with 0, and "12abc" does not give 12.
        EXPECT_EQ(r.value, c.value) << "'" << c.text << "'";
    }
    // The type's own range: a 32-bit key value, a count that cannot be negative.
    EXPECT_EQ(read_number<std::int32_t>("2147483647").value, 2147483647);
    // The negative side reaches one further than the positive: 2147483648 does not fit, while
    // -2147483648 does.
    EXPECT_EQ(read_number<std::int32_t>("2147483648").error, range);
    EXPECT_EQ(read_number<std::int32_t>("-2147483648").value, INT32_MIN);
    // For an unsigned type the minus sign is not part of a number, so the error is NotANumber and
    // not OutOfRange.
    EXPECT_EQ(read_number<std::size_t>("-1").error, nan_);
}

TEST(NumberTextTest, RealsAreFiniteDecimalsWithAPoint) {
    struct Case {
        const char* text;
        NumberError error;
        double value;
    } cases[] = {
        {"2.5", ok, 2.5},
        {"-0.25", ok, -0.25},
        {".5", ok, 0.5},
        {"5.", ok, 5},
        {"3", ok, 3},
        {"1e3", ok, 1000},
        {"1.5E-2", ok, 0.015},
        {"1e+2", ok, 100},
        {"1e400", range, 0},
        {"-1e400", range, 0},
        {"1e-400", range, 0},  // would read as 0
        {"", nan_, 0},
        {".", nan_, 0},
        {"+2.5", nan_, 0},
        {" 2.5", nan_, 0},
        {"2.5 ", nan_, 0},
        {"0x1p3", nan_, 0},
        {"inf", nan_, 0},
        {"-inf", nan_, 0},
        {"infinity", nan_, 0},
        {"nan", nan_, 0},
        {"NaN", nan_, 0},
        {"1e", nan_, 0},
        {"2.5s", nan_, 0},
        {"1,5", nan_, 0},
    };
    for (const auto& c : cases) {
        const auto r = read_number<double>(c.text);
        EXPECT_EQ(r.error, c.error) << "'" << c.text << "'";
        // Exact equality is meant here: the text must round to the same double as the literal in
        // the table.
        EXPECT_EQ(r.value, c.value) << "'" << c.text << "'";
    }
    // A float holds less: what would become infinity or 0 on the way is out of its range.
    EXPECT_EQ(read_number<float>("3.5e38").error, range);
    EXPECT_EQ(read_number<float>("1e-50").error, range);
    EXPECT_EQ(read_number<float>("0.1").value, 0.1f);
}

TEST(NumberTextTest, ListsHaveExactlyTheirCountOfNumbers) {
    using Size = std::array<int, 2>;
    // The extra parentheses keep the preprocessor from splitting the macro arguments at the comma
    // inside the template argument list.
    EXPECT_EQ((read_numbers<int, 2>("1280x720", 'x')), (Size{1280, 720}));
    EXPECT_EQ((read_numbers<int, 4>("0,20,0,-40", ',')), (std::array<int, 4>{0, 20, 0, -40}));
    for (const char* bad : {"1280", "1280x", "x720", "1280x720x2", "1280 x720", "1280x 720", "+1280x720", "1280X720",
                            "", "x"})
        EXPECT_FALSE((read_numbers<int, 2>(bad, 'x'))) << "'" << bad << "'";
    EXPECT_FALSE((read_numbers<int, 4>("0, 0, 0, 40", ',')));
    // Three numbers and an empty fourth piece: the trailing separator does not stand in for a
    // number.
    EXPECT_FALSE((read_numbers<int, 4>("0,0,0,", ',')));
}

// A locale with ',' for the decimal point, made from the system's locale sources at build time
// (tests/CMakeLists.txt); the C library's strtod would read "2.5" as 2 under it.
class CommaLocale {
public:
    CommaLocale() {
#if defined(STUNTLINE_TEST_LOCALES)
        previous_path_ = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
        ::setenv("LOCPATH", STUNTLINE_TEST_LOCALES, 1);
        // The returned name may be overwritten by the next setlocale call, so it is copied into a
        // string before the switch.
        previous_c_ = std::setlocale(LC_ALL, nullptr);
        // setlocale returns null and changes nothing when the locale cannot be loaded; active_
        // then stays false.
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
#endif
        // The C++ side too, with a facet of our own: streams would read "2,5" as 2.5.
        previous_cpp_ = std::locale::global(std::locale(std::locale::classic(), new Comma));
    }
    ~CommaLocale() {
        // The C++ locale goes back first, because setting a named global C++ locale also sets the
        // C one; the saved C locale is applied after it and so has the last word.
        std::locale::global(previous_cpp_);
#if defined(STUNTLINE_TEST_LOCALES)
        std::setlocale(LC_ALL, previous_c_.c_str());
        if (previous_path_.empty()) ::unsetenv("LOCPATH");
        else ::setenv("LOCPATH", previous_path_.c_str(), 1);
#endif
    }
    [[nodiscard]] bool c_library_switched() const { return active_; }

private:
    // Built with a reference count of 0, so the std::locale that holds it also deletes it.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::string previous_path_, previous_c_;
    std::locale previous_cpp_;
    bool active_ = false;
};

TEST(NumberTextTest, APointIsThePointUnderACommaLocale) {
    CommaLocale comma;
    EXPECT_EQ(read_number<double>("2.5").value, 2.5);
    EXPECT_EQ(read_number<double>("2,5").error, nan_);
    EXPECT_EQ(read_number<float>("-0.75").value, -0.75f);
    // A point can group thousands where the comma is the decimal sign; the text must still be
    // refused and not read as 1000.
    EXPECT_EQ(read_number<int>("1.000").error, nan_);
    EXPECT_EQ(shortest_text(2.5), "2.5");
    if (!comma.c_library_switched()) GTEST_SKIP() << "no comma locale on this machine; only the C++ side was switched";
    // Proves that the switch took effect: strtod stops at the point and returns 2. Without this
    // the checks above could pass under an ordinary locale.
    ASSERT_EQ(std::strtod("2.5", nullptr), 2.0) << "the locale does not change what the C library reads";
}

}  // namespace
}  // namespace engine
