// Number parsing: floats come out bit for bit as strtof (scanf's "%f") gives them.
#include "model/scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(ParseFloat, MatchesStrtofInValueAndLength)
{
    const std::string cases[] = {
        "0", "1", "-1", "+1.5", "3.14159265358979", "1e10", "1E-5", ".5", "5.", "-.5e+3", "1e", "1e+",
        "1e+x", "7e-", "inf", "-INF", "+Infinity", "infinit", "nan", "-NaN", "nan(123)", "nan(", "nan()",
        "0x1p3", "0X1.8P1", "-0x.8", "+0x1", "0x", "0x.", "0xg", "1e39", "-1e39", "1e-46", "1e-40",
        "0.1", "16777217", "3.4028235e38", "3.4028236e38", "3.40282357e38",
        "0.1000000000000000055511151231257827021181583404541015625",
        "1" + std::string(400, '0') + "e-400", "0." + std::string(300, '0') + "1e300",
        "1.17549435e-38", "7.0064923e-46", "123abc", "4/5/6",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        char* stop = nullptr;
        float expected = std::strtof(text.c_str(), &stop);
        float value = -123.0f;
        const char* end = moxParseFloat(text.data(), text.data() + text.size(), &value);
        ASSERT_EQ(end - text.data(), stop - text.c_str());
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value));
            EXPECT_EQ(std::signbit(value), std::signbit(expected));
        } else {
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
        }
    }
}

TEST(ParseFloat, NonNumbersAssignNothing)
{
    for (const char* text : {"", "+", "-", ".", "+-1", "-+1", "--1", "e5", "x", ".e1", "in", "na"}) {
        float value = 42.0f;
        EXPECT_EQ(moxParseFloat(text, text + std::strlen(text), &value), text) << text;
        EXPECT_EQ(value, 42.0f);
    }
}

TEST(ParseInt, SignsDigitsAndSaturation)
{
    struct Case {
        const char* text;
        size_t length;  // 0: no number
        int64_t value;
    };
    const Case cases[] = {
        {"12/3", 2, 12}, {"+7", 2, 7}, {"-0", 2, 0}, {"-15x", 3, -15}, {"/1", 0, 0}, {"-", 0, 0},
        {"+-1", 0, 0},   {"99999999999999999999999", 23, 100000000000000000},
    };
    for (const Case& c : cases) {
        int64_t value = -1;
        const char* end = moxParseInt(c.text, c.text + std::strlen(c.text), &value);
        EXPECT_EQ(size_t(end - c.text), c.length) << c.text;
        if (c.length) {
            EXPECT_GE(value, c.value) << c.text;
            if (c.value < 100000000000000000) {
                EXPECT_EQ(value, c.value) << c.text;
            }
        }
    }
}
