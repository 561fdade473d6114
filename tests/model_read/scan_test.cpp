// Number parsing: floats come out bit for bit as strtof (scanf's "%f") gives them.
#include "model/scan.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The reader's parser on text followed by zero bytes, as a file's bytes are.
const char* parse_float(const std::string& text, float* value, size_t* length)
{
    // The end passed to the parser is that of the text, so the zero bytes lie beyond it and are
    // not counted as input.
    const std::string padded = text + std::string(64, '\0');
    const char* end = mox_parse_float(padded.data(), padded.data() + text.size(), value);
    *length = size_t(end - padded.data());
    return end;
}

// Besides plain numbers these hold tails that must be left unread ("1e+x" is 1 with length 1),
// values past either end of the float range, and roundings such as 16777217, which becomes
// 16777216.
const std::string float_cases[] = {
    "0", "1", "-1", "+1.5", "3.14159265358979", "1e10", "1E-5", ".5", "5.", "-.5e+3", "1e", "1e+",
    "1e+x", "7e-", "inf", "-INF", "+Infinity", "infinit", "nan", "-NaN", "nan(123)", "nan(", "nan()",
    "0x1p3", "0X1.8P1", "-0x.8", "+0x1", "0x", "0x.", "0xg", "1e39", "-1e39", "1e-46", "1e-40",
    "0.1", "16777217", "3.4028235e38", "3.4028236e38", "3.40282357e38", "1.5e39", "-2.5e-50",
    "0.1000000000000000055511151231257827021181583404541015625",
    "1" + std::string(400, '0') + "e-400", "0." + std::string(300, '0') + "1e300",
    "1.17549435e-38", "7.0064923e-46", "123abc", "4/5/6", "2.5 7", "1,5",
};

// Value and length as strtof gives them in the current locale.
void expect_as_strtof(const std::string& text)
{
    char* stop = nullptr;
    float expected = std::strtof(text.c_str(), &stop);
    // No case yields -123, so a parser that moves on without assigning is noticed.
    float value = -123.0f;
    size_t length = 0;
    parse_float(text, &value, &length);
    // A wrong length leaves only this helper; the caller's loop goes on with the next text.
    ASSERT_EQ(length, size_t(stop - text.c_str()));
    // NaN never equals itself and its payload bits may differ, so just its kind and sign are
    // compared.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(value));
        EXPECT_EQ(std::signbit(value), std::signbit(expected));
    } else {
        // Comparing bytes tells -0 from 0, which == would not: "-2.5e-50" underflows to -0.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
    }
}

}  // namespace

TEST(ParseFloat, MatchesStrtofInValueAndLength)
{
    for (const std::string& text : float_cases) {
        SCOPED_TRACE(text);
        expect_as_strtof(text);
    }
}

TEST(ParseFloat, NonNumbersAssignNothing)
{
    // These are not run against strtof because it skips leading blanks: it would read " 1" with
    // length 2, while this parser must stop at once.
    for (const char* text : {"", "+", "-", ".", "+-1", "-+1", "--1", "e5", "x", ".e1", "in", "na", " 1", "- 1"}) {
        float value = 42.0f;
        size_t length = 99;
        parse_float(text, &value, &length);
        EXPECT_EQ(length, 0u) << text;
        EXPECT_EQ(value, 42.0f);
    }
}

// A locale whose decimal point is a comma changes strtof, but not the readers:
// model files write decimals with a point.
TEST(ParseFloat, DecimalPointWhateverTheLocale)
{
    // Copied into a string, since later setlocale calls may overwrite the buffer it returns.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* comma_locale = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8"})
        if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            comma_locale = name;
            break;
        }
    if (!comma_locale) {
        // The loop may have set a locale whose decimal point is no comma, so the old one is put
        // back before skipping.
        std::setlocale(LC_ALL, before.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    float value = 0.0f;
    size_t length = 0;
    // Here strtof would stop at the point and give 1 with length 1.
    parse_float("1.5e3 ", &value, &length);
    EXPECT_EQ(length, 5u) << comma_locale;
    EXPECT_EQ(value, 1500.0f) << comma_locale;
    parse_float("2.5e39 ", &value, &length);
    EXPECT_EQ(length, 6u) << comma_locale;
    EXPECT_TRUE(std::isinf(value)) << comma_locale;
    // The locale belongs to the whole process; the checks above do not return early, so this line
    // is reached even when they fail.
    std::setlocale(LC_ALL, before.c_str());
}

TEST(ParseInt, SignsDigitsAndSaturation)
{
    struct Case {
        const char* text;
        size_t length;  // 0: no number
        // Exact below 100000000000000000; at that value, a lower bound.
        int64_t value;
    };
    const Case cases[] = {
        {"12/3", 2, 12}, {"+7", 2, 7}, {"-0", 2, 0}, {"-15x", 3, -15}, {"/1", 0, 0}, {"-", 0, 0},
        {"+-1", 0, 0},   {"99999999999999999999999", 23, 100000000000000000},
    };
    for (const Case& c : cases) {
        int64_t value = -1;
        // The parser is given no end pointer, so the zero bytes are what stops it after the last
        // digit.
        const std::string padded = c.text + std::string(16, '\0');
        const char* end = mox_parse_int(padded.data(), &value);
        EXPECT_EQ(size_t(end - padded.data()), c.length) << c.text;
        if (c.length) {
            EXPECT_GE(value, c.value) << c.text;
            // All 23 nines must be consumed although their value does not fit in int64_t, so the
            // result need only be large.
            if (c.value < 100000000000000000) {
                EXPECT_EQ(value, c.value) << c.text;
            }
        }
    }
}
