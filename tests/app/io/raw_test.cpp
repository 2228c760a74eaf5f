// Camera raw files: a small DNG made by the test is developed; anything else under a raw
// name is either read by its content or refused with a clear sentence.
#include <gtest/gtest.h>

#include "app/io/image_decoder.h"
#include "io_test_support.h"

using namespace veltran;
using namespace veltran::testing;

TEST(RawFiles, ASmallDngIsDevelopedToANeutralPicture)
{
    TempFolder folder;
    // Left half four times as bright as the right half, equal in all filter colours.
    const Bytes dng = makeDng(folder.file("t.dng"), 64, 48, [](int x, int) { return x < 32 ? 32000u : 8000u; });
    const Image img = decodePicture(dng, "t.dng");
    ASSERT_EQ(img.width(), 64);
    ASSERT_EQ(img.height(), 48);
    const auto left = img.pixel(10, 24), right = img.pixel(54, 24);
    EXPECT_GT(int(left.g), int(right.g) + 60);
    for (const auto& p : {left, right}) {
        EXPECT_NEAR(p.r, p.g, 3);
        EXPECT_NEAR(p.b, p.g, 3);
    }
}

TEST(RawFiles, OtherContentUnderRawNames)
{
    TempFolder folder;
    const Image picture = patternPicture(10, 6);
    // A PNG or a plain TIFF named like a raw file is read by its content.
    EXPECT_EQ(decodePicture(encodePng(picture), "photo.nef"), picture);
    const Bytes tiff = makeTiff(folder.file("p.tif"), 10, 6, {}, [&](int x, int y, int c) {
        const auto p = picture.pixel(x, y);
        return unsigned(c == 0 ? p.r : c == 1 ? p.g : p.b);
    });
    EXPECT_EQ(decodePicture(tiff, "scan.DNG"), picture);

    // Anything else is refused with the file's name and a reason.
    Bytes garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 7919 % 251);
    Bytes tiff_header_garbage = garbage;
    tiff_header_garbage[0] = 'I', tiff_header_garbage[1] = 'I', tiff_header_garbage[2] = 42, tiff_header_garbage[3] = 0;
    for (const char* name : {"a.cr2", "b.nef", "c.dng"})
        for (const Bytes* bytes : {&garbage, &tiff_header_garbage}) {
            try {
                decodePicture(*bytes, name);
                ADD_FAILURE() << name << " decoded";
            } catch (const UserError& e) {
                EXPECT_EQ(std::string(e.what()).rfind(std::string(name) + " cannot be read: ", 0), 0u) << e.what();
            }
        }
}
