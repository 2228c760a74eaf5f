// Pictures as a camera leaves them, for the tests of carried camera data: EXIF fields with a
// thumbnail, IPTC and XMP records and an ICC colour profile put into a file the test made,
// and the data read back both with exiv2 and with exiftool, an independent reader.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "app/io/codecs.h"

namespace veltran::testing {

inline constexpr const char* kCameraMake = "TestCam";
inline constexpr const char* kCameraModel = "Bench 1";
inline constexpr const char* kLensModel = "Macro 60mm";
inline constexpr const char* kShotDate = "2024:05:06 07:08:09";

// A small display profile (RGB to XYZ, D50) with a white point as its one tag: enough for
// libpng's checks and for exiftool to name its class and creator.
inline Bytes testIccProfile()
{
    Bytes p(164, 0);
    auto put32 = [&p](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
    };
    auto putText = [&p](std::size_t at, const char* t) {
        for (int i = 0; i < 4; ++i) p[at + std::size_t(i)] = std::uint8_t(t[i]);
    };
    put32(0, 164);
    putText(4, "none");
    put32(8, 0x02100000);
    putText(12, "mntr");
    putText(16, "RGB ");
    putText(20, "XYZ ");
    putText(36, "acsp");
    put32(68, 0x0000F6D6);  // D50
    put32(72, 0x00010000);
    put32(76, 0x0000D32D);
    putText(80, "VTST");
    put32(128, 1);  // one tag: the media white point
    putText(132, "wtpt");
    put32(136, 144);
    put32(140, 20);
    putText(144, "XYZ ");
    put32(152, 0x0000F6D6);
    put32(156, 0x00010000);
    put32(160, 0x0000D32D);
    return p;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

// `file` (JPEG, PNG or TIFF) with the camera's fields, a thumbnail, IPTC and XMP records and,
// for TIFF files, the colour profile in its directory (JPEG and PNG files get theirs from the
// encoder).
inline Bytes withCameraData(const Bytes& file, ByteView thumbnailJpeg)
{
    auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = kCameraMake;
    exif["Exif.Image.Model"] = kCameraModel;
    exif["Exif.Image.Orientation"] = std::uint16_t(6);
    exif["Exif.Image.Software"] = "Camera firmware 1.0";
    exif["Exif.Photo.LensModel"] = kLensModel;
    exif["Exif.Photo.DateTimeOriginal"] = kShotDate;
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.PixelXDimension"] = std::uint32_t(6000);
    exif["Exif.Photo.PixelYDimension"] = std::uint32_t(4000);
    if (image->imageType() == Exiv2::ImageType::tiff) {
        const Bytes icc = testIccProfile();
        Exiv2::DataBuf profile(icc.data(), long(icc.size()));
        image->setIccProfile(profile);
    }
    if (!thumbnailJpeg.empty()) Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnailJpeg.data(), long(thumbnailJpeg.size()));
    image->iptcData()["Iptc.Application2.Keywords"] = "focus";
    image->xmpData()["Xmp.dc.title"] = "lang=\"x-default\" Beetle";
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf all = io.read(long(io.size()));
    return Bytes(all.pData_, all.pData_ + all.size_);
}

// The fields a result is checked for, read with exiv2 (empty when missing).
struct CarriedData {
    std::map<std::string, std::string> fields;  // EXIF, IPTC and XMP keys to values
    Bytes icc;
    bool has(const std::string& key) const { return fields.count(key) != 0; }
    std::string operator[](const std::string& key) const
    {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    }
};

inline CarriedData readCarried(const std::string& path)
{
    CarriedData c;
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    for (const auto& d : image->exifData()) c.fields[d.key()] = d.toString();
    for (const auto& d : image->iptcData()) c.fields[d.key()] = d.toString();
    for (const auto& d : image->xmpData()) c.fields[d.key()] = d.toString();
    if (image->iccProfileDefined()) c.icc.assign(image->iccProfile()->pData_, image->iccProfile()->pData_ + image->iccProfile()->size_);
    return c;
}

#pragma GCC diagnostic pop

// exiftool's view of a file: tag name to value (-s -s: names without spaces), or nothing when
// exiftool is not installed.
inline std::map<std::string, std::string> exiftoolTags(const std::string& path)
{
    std::map<std::string, std::string> tags;
    const std::string cmd = "exiftool -s -s -G0 '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return tags;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        const auto colon = s.find(": ");
        if (colon == std::string::npos) continue;
        std::string key = s.substr(0, colon);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        const auto bracket = key.find("] ");
        if (bracket != std::string::npos) key = key.substr(1, bracket - 1) + ":" + key.substr(bracket + 2);
        tags[key] = s.substr(colon + 2);
    }
    pclose(p);
    return tags;
}

inline bool haveExiftool() { return std::system("exiftool -ver >/dev/null 2>&1") == 0; }

}  // namespace veltran::testing
