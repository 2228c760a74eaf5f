// Camera data and colour profiles carried from a source file into the pictures savejpg
// writes: what stays, what is made to fit the new picture, what the strip setting removes and
// how a damaged block is survived.
#include <gtest/gtest.h>

#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "app/io/picture_metadata.h"
#include "io_test_support.h"
#include "support/camera_files.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

struct CarriedMetadata : ::testing::Test {
    TempFolder folder;
    Workspace ws;
    void SetUp() override { ws.current_folder = folder.path(); }

    // A camera file of the given kind ("jpg", "png", "tif", "dng") in the folder.
    std::string cameraFile(const std::string& kind)
    {
        const Image picture = patternPicture(48, 32);
        const Bytes icc = testIccProfile();
        Bytes file;
        if (kind == "jpg") file = encodeJpeg(picture, JpegSettings{90, icc});
        if (kind == "png") file = encodePng(picture, icc);
        if (kind == "tif")
            file = makeTiff(folder.file("scratch.tif"), 48, 32, {}, [](int x, int y, int c) { return unsigned(x * 3 + y + c); });
        if (kind == "dng")
            file = makeDng(folder.file("scratch.dng"), 48, 32, [](int x, int y) { return unsigned(x * 300 + y * 200); });
        const std::string name = "frame." + kind;
        writeBytes(folder.file(name), withCameraData(file, encodeJpeg(patternPicture(8, 8))));
        return name;
    }
};

}  // namespace

TEST_F(CarriedMetadata, EveryKindOfSourceGivesItsDataToJpegAndPngResults)
{
    for (const char* source : {"jpg", "png", "tif", "dng"}) {
        for (const char* format : {".jpg", ".png"}) {
            SCOPED_TRACE(std::string(source) + " into " + format);
            const std::string name = cameraFile(source);
            takesourcemetadata(ws, folder.file(name));
            EXPECT_EQ(metadatanote(ws), "");
            ws.output_format = format;
            savejpg(ws, patternPicture(30, 20), "vnresult");
            const CarriedData c = readCarried(folder.file("vnresult" + std::string(format)));
            EXPECT_EQ(c["Exif.Image.Make"], kCameraMake);
            EXPECT_EQ(c["Exif.Image.Model"], kCameraModel);
            EXPECT_EQ(c["Exif.Photo.LensModel"], kLensModel);
            EXPECT_EQ(c["Exif.Photo.DateTimeOriginal"], kShotDate);
            EXPECT_EQ(c["Exif.Photo.ExposureTime"], "1/125");
            EXPECT_EQ(c["Exif.Image.Orientation"], "6");  // the pixels were never turned
            EXPECT_EQ(c["Exif.Image.Software"], softwareName());
            EXPECT_EQ(c["Exif.Photo.PixelXDimension"], "30");
            EXPECT_EQ(c["Exif.Photo.PixelYDimension"], "20");
            EXPECT_FALSE(c.has("Exif.Thumbnail.JPEGInterchangeFormat"));  // the source's thumbnail
            EXPECT_FALSE(c.has("Exif.Image.StripOffsets"));
            EXPECT_FALSE(c.has("Exif.Image.DNGVersion"));  // a JPEG or PNG file is no raw file
            EXPECT_EQ(c["Iptc.Application2.Keywords"], "focus");
            EXPECT_EQ(c["Xmp.dc.title"], "lang=\"x-default\" Beetle");
            EXPECT_EQ(c.icc, testIccProfile());
        }
    }
}

TEST_F(CarriedMetadata, TiffPixelsComeInStoredOrderWhateverTheOrientationTag)
{
    const auto sample = [](int x, int y, int c) { return unsigned(x * 5 + y * 3 + c * 40); };
    const Image stored = decodePicture(makeTiff(folder.file("plain.tif"), 12, 8, {}, sample), "plain.tif");
    // withCameraData tags the file as turned (orientation 6); reading must not act on it.
    const Bytes turned = withCameraData(makeTiff(folder.file("turned.tif"), 12, 8, {}, sample), {});
    EXPECT_EQ(decodePicture(turned, "turned.tif"), stored);
}

TEST_F(CarriedMetadata, ExiftoolReadsTheCarriedData)
{
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed";
    takesourcemetadata(ws, folder.file(cameraFile("jpg")));
    ws.output_format = ".jpg";
    savejpg(ws, patternPicture(30, 20), "vnresult");
    auto tags = exiftoolTags(folder.file("vnresult.jpg"));
    EXPECT_EQ(tags["EXIF:Make"], kCameraMake);
    EXPECT_EQ(tags["EXIF:LensModel"], kLensModel);
    EXPECT_EQ(tags["EXIF:DateTimeOriginal"], kShotDate);
    EXPECT_EQ(tags["EXIF:ExifImageWidth"], "30");
    EXPECT_EQ(tags["File:ImageWidth"], "30");
    EXPECT_EQ(tags["EXIF:Software"], softwareName());
    EXPECT_EQ(tags["ICC_Profile:ProfileClass"], "Display Device Profile");
    EXPECT_EQ(tags["IPTC:Keywords"], "focus");
    EXPECT_EQ(tags["XMP:Title"], "Beetle");
    EXPECT_EQ(tags.count("EXIF:ThumbnailImage"), 0u);
    EXPECT_EQ(tags.count("ExifTool:Warning"), 0u) << tags["ExifTool:Warning"];
}

TEST_F(CarriedMetadata, DepthMapsBitmapsGifsAndTheStripSettingCarryWhatTheyShould)
{
    takesourcemetadata(ws, folder.file(cameraFile("jpg")));
    // The depth map holds depths: camera data without the colour profile.
    ws.bmp_depthmap = patternPicture(30, 20);
    ws.output_format = ".jpg";
    savejpg(ws, ws.bmp_depthmap, "vnmap");
    const CarriedData map = readCarried(folder.file("vnmap.jpg"));
    EXPECT_EQ(map["Exif.Image.Make"], kCameraMake);
    EXPECT_TRUE(map.icc.empty());
    // A CMYK source's profile would describe other colours than the RGB result holds.
    Bytes cmyk = testIccProfile();
    std::copy_n("CMYK", 4, cmyk.begin() + 16);
    ws.source_metadata.icc = cmyk;
    savejpg(ws, patternPicture(30, 20), "vncmyk");
    EXPECT_TRUE(readCarried(folder.file("vncmyk.jpg")).icc.empty());
    EXPECT_EQ(readCarried(folder.file("vncmyk.jpg"))["Exif.Image.Make"], kCameraMake);
    // Bitmaps and GIF files are written as they always were.
    for (const char* format : {".bmp", ".gif"}) {
        ws.output_format = format;
        savejpg(ws, patternPicture(30, 20), "vnplain");
        const Bytes plain = format == std::string(".bmp") ? encodeBmp(patternPicture(30, 20)) : encodeGif(patternPicture(30, 20));
        EXPECT_EQ(readBytes(folder.file("vnplain" + std::string(format))), plain) << format;
    }
    // Stripped: the very bytes of a picture written without any source.
    ws.strip_metadata = true;
    ws.output_format = ".jpg";
    savejpg(ws, patternPicture(30, 20), "vnstripped");
    EXPECT_EQ(readBytes(folder.file("vnstripped.jpg")), encodeJpeg(patternPicture(30, 20)));
}

TEST_F(CarriedMetadata, ADamagedExifBlockLeavesTheResultWithoutDataAndIsToldOnce)
{
    // An EXIF block whose first directory claims more entries than the block holds.
    Bytes jpeg = encodeJpeg(patternPicture(24, 16));
    const std::uint8_t app1[] = {0xFF, 0xE1, 0x00, 0x16, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                 0xFF, 0x7F, 0x0F, 0x01, 0x02, 0x00};
    jpeg.insert(jpeg.begin() + 2, std::begin(app1), std::end(app1));
    writeBytes(folder.file("bad.jpg"), jpeg);
    takesourcemetadata(ws, folder.file("bad.jpg"));
    ws.output_format = ".jpg";
    savejpg(ws, patternPicture(30, 20), "vnresult");
    EXPECT_TRUE(readCarried(folder.file("vnresult.jpg")).fields.empty());
    const std::string note = metadatanote(ws);
    EXPECT_NE(note.find("The camera data of bad.jpg cannot be read"), std::string::npos) << note;
    EXPECT_EQ(metadatanote(ws), "");
}
