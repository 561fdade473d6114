// The number scans agree with reading digit by digit, for integers at the
// end of a text (zero bytes after them) and before other bytes, and plain
// decimals give strtof's value whatever follows them.
#include "model/scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// mox_parse_int's rules one byte at a time.
const char* parse_int_bytewise(const char* p, const char* end, int64_t* value)
{
    const char* s = p;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) {
        negative = *s == '-';
        ++s;
    }
    if (s == end || *s < '0' || *s > '9')
        return p;
    int64_t v = 0;
    while (s < end && *s >= '0' && *s <= '9') {
        if (v < 100000000000000000)
            v = v * 10 + (*s - '0');
        ++s;
    }
    *value = negative ? -v : v;
    return s;
}

}  // namespace

TEST(Digits, ParseIntAgreesWithReadingByteByByte)
{
    std::mt19937 random(11);
    const char alphabet[] = "0123456789012345678901234567890123456789+-/ x\n";
    for (int trial = 0; trial < 200000; ++trial) {
        std::string text;
        const int size = static_cast<int>(random() % 24);
        for (int i = 0; i < size; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        // The text's end followed by zeros, as a file's end is, and by other bytes.
        for (char after : {'\0', '/', ' '}) {
            std::string buffer = text + std::string(16, after) + std::string(16, '\0');
            const char* begin = buffer.data();
            const char* end = begin + text.size();
            int64_t expected = -7, got = -7;
            const char* expected_end = parse_int_bytewise(begin, end, &expected);
            const char* got_end = mox_parse_int(begin, &got);
            ASSERT_EQ(got_end, expected_end) << '"' << text << '"';
            ASSERT_EQ(got, expected) << '"' << text << '"';
            ASSERT_EQ(mox_skip_int(begin), expected_end) << '"' << text << '"';
        }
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
