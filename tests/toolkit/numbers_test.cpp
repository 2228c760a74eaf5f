// Number fields: what converts, the toolkit's error texts, and the decimal-comma rule.
#include <gtest/gtest.h>

#include "toolkit/numbers.h"

using namespace veltran::toolkit;

TEST(Numbers, IntegersAndTheirError)
{
    // "$1F" is read as hexadecimal, 1 × 16 + 15 = 31; surrounding spaces and a leading plus sign
    // are accepted.
    struct { const char* text; int value; } good[] = {{"12", 12}, {" -3 ", -3}, {"+7", 7}, {"$1F", 31}, {"0", 0}};
    for (auto c : good) EXPECT_EQ(toInt(c.text), c.value) << c.text;
    // Each bad text must throw ConversionError with the input quoted in the message; for the empty
    // string the message begins with two quotes.
    for (const char* bad : {"abc", "", "1.5", "1 2", "12x"}) {
        try {
            toInt(bad);
            // Reached only when toInt returns instead of throwing.
            ADD_FAILURE() << bad;
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

TEST(Numbers, DecimalSeparatorFollowsTheSetting)
{
    EXPECT_DOUBLE_EQ(toFloat("1.5", true), 1.5);   // "." is rewritten as "," and read
    EXPECT_DOUBLE_EQ(toFloat("1,5", false), 1.5);  // and the other way round
    EXPECT_EQ(withDecimalSeparator("2.25", true), "2,25");
    EXPECT_EQ(withDecimalSeparator("2,25", false), "2.25");
    EXPECT_THROW(toFloat("x", false), ConversionError);
    try {
        // Two separators make the text invalid, and the message quotes the text exactly as given.
        toFloat("1.2.3", false);
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'1.2.3' is not a valid floating point value");
    }
}
