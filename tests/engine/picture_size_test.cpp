// The shared size bound: what it lets through, what it refuses and how it says so.
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/image.h"

using namespace veltran;

TEST(PictureSize, BoundsOfSidesAndPixels)
{
    struct { std::int64_t w, h; const char* problem; } cases[] = {
        {1, 1, ""},
        {65535, 7629, ""},  // 499.96 megapixels
        {0, 10, "the picture would have no pixels"},
        {10, -1, "the picture would have no pixels"},
        {65536, 1, "the picture is 65536 × 1 pixels; the program handles at most 65535 pixels a side"},
        {22361, 22361, "the picture has 501 megapixels; the program handles at most 500 megapixels"},
        // Sides from a 32-bit header field: the product must not wrap before it is compared.
        {65535, 65535, "the picture has 4295 megapixels; the program handles at most 500 megapixels"},
        {std::int64_t(1) << 31, 3, "the picture is 2147483648 × 3 pixels; the program handles at most 65535 pixels a side"},
    };
    for (const auto& c : cases) EXPECT_EQ(pictureSizeProblem(c.w, c.h), c.problem) << c.w << " × " << c.h;
}

TEST(PictureSize, TypedSizesAreRefusedWithAReason)
{
    EXPECT_NO_THROW(checkNewPictureSize(1600, 1200, "A sample frame"));
    try {
        checkNewPictureSize(30000, 20000, "A sample frame");
        FAIL() << "600 megapixels were accepted";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "A sample frame of 30000 × 20000 pixels cannot be made: the picture has 600 megapixels; "
                               "the program handles at most 500 megapixels.");
    }
}
