// The integer scans against what scanf's "%d" reading with their saturation
// gives, worked out apart from their loop: a table of cases, and random texts
// at the end of a text (zero bytes after them) and before other bytes.
// Plain decimals give strtof's value whatever follows them.
#include "model/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <random>
#include <string>

namespace {

// An integer as mox_parse_int must read it: length 0 where none starts.
struct IntReading {
    size_t length;
    int64_t value;
};

// An optional sign and a run of digits; the value is that of the run's first
// eighteen significant digits. (Seventeen digits stay below 10^17, where the
// scan stops taking digits in, so it takes exactly one more.)
IntReading expected_int(const std::string& text)
{
    const size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const size_t digits = std::strspn(text.c_str() + sign, "0123456789");
    if (digits == 0)
        return {0, 0};
    std::string run = text.substr(sign, digits);
    run.erase(0, std::min(run.find_first_not_of('0'), run.size() - 1));
    run.resize(std::min<size_t>(run.size(), 18));
    int64_t value = 0;
    std::from_chars(run.data(), run.data() + run.size(), value);
    return {sign + digits, text[0] == '-' ? -value : value};
}

// Both scans of text, followed by a run of the byte after and then zeros, as
// a file's end is, against the expected reading.
void expect_int_scans(const std::string& text, char after, IntReading expected)
{
    const std::string buffer = text + std::string(16, after) + std::string(16, '\0');
    const char* begin = buffer.data();
    int64_t got = -7;
    const char* got_end = mox_parse_int(begin, &got);
    ASSERT_EQ(got_end - begin, static_cast<ptrdiff_t>(expected.length)) << '"' << text << '"';
    if (expected.length > 0)
        ASSERT_EQ(got, expected.value) << '"' << text << '"';
    else
        ASSERT_EQ(got, -7) << '"' << text << "\" gave a value";
    ASSERT_EQ(mox_skip_int(begin), got_end) << '"' << text << '"';
}

}  // namespace

TEST(Digits, ParseIntTable)
{
    struct Case {
        const char* text;
        IntReading expected;
    };
    const Case cases[] = {
        {"", {0, 0}},
        {"+", {0, 0}},
        {"-", {0, 0}},
        {"x12", {0, 0}},
        {"+-1", {0, 0}},
        {"0", {1, 0}},
        {"-0", {2, 0}},
        {"007", {3, 7}},
        {"+12/3", {3, 12}},
        {"-2147483649 ", {11, -2147483649}},
        {"99999999999999999", {17, 99999999999999999}},
        {"999999999999999999999", {21, 999999999999999999}},
        {"100000000000000000000", {21, 100000000000000000}},
        {"0000000000000000000000012", {25, 12}},
        {"-123456789012345678901234", {25, -123456789012345678}},
    };
    for (const Case& c : cases)
        for (char after : {'\0', '/', ' '})
            expect_int_scans(c.text, after, c.expected);
}

TEST(Digits, ParseIntOnRandomTexts)
{
    std::mt19937 random(11);
    const char alphabet[] = "0123456789012345678901234567890123456789+-/ x\n";
    for (int trial = 0; trial < 200000; ++trial) {
        std::string text;
        const int size = static_cast<int>(random() % 24);
        for (int i = 0; i < size; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        const IntReading expected = expected_int(text);
        for (char after : {'\0', '/', ' '})
            expect_int_scans(text, after, expected);
    }
}

// Plain decimals give the same value and end whatever follows their ending
// byte, for every split of digits around the point near the eight-digit
// limit, and strtof's value.
TEST(Digits, PlainFloatWhateverFollowsIt)
{
    std::mt19937 random(11);
    const char endings[] = {' ', '\n', '/', 'e', 'E', 'x', '.', '\0', '\r', 'a'};
    std::vector<std::string> texts = {"0", ".5", "5.", ".", "", "16777216", "16777217", "1677721.7",
                                      "0.000000", "00000000.1", "1.400000", "0.12345678", "01.2345678",
                                      "0000000.01", "00.0000001", "-1.5"};
    for (int whole = 0; whole <= 10; ++whole)
        for (int fraction = -1; fraction <= 10; ++fraction) {
            std::string text;
            for (int i = 0; i < whole; ++i)
                text += char('0' + random() % 10);
            if (fraction >= 0)
                text += '.';
            for (int i = 0; i < fraction; ++i)
                text += char('0' + random() % 10);
            texts.push_back(text);
        }
    for (const std::string& text : texts)
        for (char ending : endings) {
            SCOPED_TRACE("\"" + text + "\" then byte " + std::to_string(int(ending)));
            const std::string tight = text + ending + std::string(20, '\0');
            const std::string roomy = text + ending + std::string(20, '/');
            float a = -1.0f;
            float b = -1.0f;
            const char* end_a = mox_parse_plain_float(tight.data(), &a);
            const char* end_b = mox_parse_plain_float(roomy.data(), &b);
            ASSERT_EQ(end_a == nullptr, end_b == nullptr);
            if (end_a) {
                EXPECT_EQ(end_a - tight.data(), end_b - roomy.data());
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
                EXPECT_EQ(a, std::strtof(text.c_str(), nullptr));
            }
        }
}
