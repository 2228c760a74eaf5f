// The line read from "veltran.ini", whatever the file holds.
#include <gtest/gtest.h>

#include "app/settings_text.h"

using namespace veltran;

TEST(SettingsText, FirstLineOfAnyText)
{
    struct { std::string_view text; std::string line; } cases[] = {
        {"/home/me/photos/\n", "/home/me/photos/"},
        {"C:\\Photos\\\r\nsecond\r\n", "C:\\Photos\\"},
        {"\xEF\xBB\xBF/media/card/\n", "/media/card/"},
        {"/no/line/feed/", "/no/line/feed/"},
        {"", ""},
        {"\n/second/", ""},
        {"\r", ""},
        {std::string_view("a\0b\n", 4), std::string("a\0b", 3)},  // kept as it is; the folder then does not exist
    };
    for (const auto& c : cases) EXPECT_EQ(firstSettingsLine(c.text), c.line) << c.text;
}
