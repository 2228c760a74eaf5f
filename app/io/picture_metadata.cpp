// Camera data and colour profiles through exiv2: read from any file exiv2 knows, reduced to
// what a generated picture may truthfully say of itself, and written into encoded JPEG and
// PNG files held in memory.
#include "app/io/picture_metadata.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

// exiv2 0.27 still names std::auto_ptr in its headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "app/io/file_access.h"
#include "app/version.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace veltran {

namespace {

// exiv2 reports problems through one global log; while a file is read, the first error of the
// reading thread is kept here instead of being printed.
thread_local std::string* logged_error = nullptr;

void onExivLog(int level, const char* message)
{
    if (level >= Exiv2::LogMsg::error && logged_error && logged_error->empty()) {
        std::string text = message ? message : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        *logged_error = text;
    }
}

void setUpExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(onExivLog);
        Exiv2::XmpParser::initialize();
    });
}

struct LogCapture {
    std::string error;
    LogCapture() { logged_error = &error; }
    ~LogCapture() { logged_error = nullptr; }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

// Tags of the first directory that describe how the source file stored its pixels, preview
// pictures or embedded blocks: wrong, or misleading, for a picture written anew.
bool fileStructureTag(std::uint16_t tag)
{
    switch (tag) {
    case 0x00FE: case 0x00FF:                              // (New)SubfileType
    case 0x0100: case 0x0101: case 0x0102: case 0x0103:    // size, bits, compression
    case 0x0106: case 0x0111: case 0x0115: case 0x0116:    // photometric, strips, samples
    case 0x0117: case 0x011C: case 0x0140: case 0x0142:    // strips, planar, colour map, tiles
    case 0x0143: case 0x0144: case 0x0145: case 0x014A:    // tiles, sub-directories
    case 0x0152: case 0x0153: case 0x0201: case 0x0202:    // samples, embedded JPEG
    case 0x0211: case 0x0212: case 0x02BC: case 0x83BB:    // YCbCr, XMP, IPTC blocks
    case 0x8649: case 0x8773: case 0x828D: case 0x828E:    // Photoshop, ICC, colour filter
        return true;
    default:
        return tag >= 0xC612 && tag < 0xD000;  // the raw development tags of DNG files
    }
}

// The camera's own directories (maker notes) and the main and GPS directories stay; preview
// and thumbnail directories go.
bool keptGroup(const std::string& group)
{
    if (group == "Thumbnail" || group == "SubThumb1") return false;
    if (group.rfind("SubImage", 0) == 0) return false;
    if (group.size() > 5 && group.rfind("Image", 0) == 0) return false;  // Image2, Image3, ...
    return true;
}

// Results are always RGB pictures: the profile of a CMYK or grey source would describe other
// colours than the ones written, so only an RGB profile goes with them.
bool rgbProfile(const std::vector<std::uint8_t>& icc)
{
    return icc.size() >= 132 && std::memcmp(icc.data() + 16, "RGB ", 4) == 0;
}

std::vector<std::uint8_t> bytesOf(const Exiv2::DataBuf& buf)
{
    if (!buf.pData_ || buf.size_ <= 0) return {};
    return {buf.pData_, buf.pData_ + buf.size_};
}

std::vector<std::uint8_t> encodeExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    return {blob.begin(), blob.end()};
}

Exiv2::ByteOrder decodeExif(Exiv2::ExifData& exif, const std::vector<std::uint8_t>& bytes)
{
    if (bytes.empty()) return Exiv2::littleEndian;
    return Exiv2::ExifParser::decode(exif, bytes.data(), std::uint32_t(bytes.size()));
}

void setLong(Exiv2::ExifData& exif, const char* key, int value)
{
    Exiv2::ULongValue v;
    v.value_.push_back(std::uint32_t(value));
    exif[key].setValue(&v);
}

std::vector<std::uint8_t> reducedExif(const std::vector<std::uint8_t>& bytes, int width, int height)
{
    Exiv2::ExifData exif;
    const Exiv2::ByteOrder order = decodeExif(exif, bytes);
    Exiv2::ExifData kept;
    for (const auto& d : exif) {
        if (!keptGroup(d.groupName())) continue;
        if (d.groupName() == "Image" && fileStructureTag(d.tag())) continue;
        kept.add(d);
    }
    kept["Exif.Image.Software"] = softwareName();
    setLong(kept, "Exif.Photo.PixelXDimension", width);
    setLong(kept, "Exif.Photo.PixelYDimension", height);
    try {
        return encodeExif(kept, order);
    } catch (const std::exception&) {
        // A maker note exiv2 cannot write back costs the camera's private data, not the rest.
        Exiv2::ExifData plain;
        for (const auto& d : kept)
            if (d.groupName() == "Image" || d.groupName() == "Photo" || d.groupName() == "GPSInfo" ||
                d.groupName() == "Iop")
                if (d.key() != "Exif.Photo.MakerNote") plain.add(d);
        return encodeExif(plain, order);
    }
}

std::string reducedXmp(const std::string& packet, int width, int height)
{
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, packet) != 0) return {};
    for (auto it = xmp.begin(); it != xmp.end();) {
        const std::string key = it->key();
        if (key.rfind("Xmp.xmp.Thumbnails", 0) == 0 || key == "Xmp.tiff.ImageWidth" || key == "Xmp.tiff.ImageLength" ||
            key == "Xmp.tiff.BitsPerSample" || key == "Xmp.tiff.Compression" ||
            key == "Xmp.tiff.PhotometricInterpretation" || key == "Xmp.tiff.SamplesPerPixel" ||
            key == "Xmp.tiff.PlanarConfiguration" || key == "Xmp.xmp.CreatorTool" ||
            key == "Xmp.exif.PixelXDimension" || key == "Xmp.exif.PixelYDimension")
            it = xmp.erase(it);
        else
            ++it;
    }
    xmp["Xmp.xmp.CreatorTool"] = softwareName();
    xmp["Xmp.exif.PixelXDimension"] = std::to_string(width);
    xmp["Xmp.exif.PixelYDimension"] = std::to_string(height);
    std::string out;
    if (Exiv2::XmpParser::encode(out, xmp, Exiv2::XmpParser::useCompactFormat) != 0) return {};
    return out;
}

PictureMetadata readFrom(Exiv2::Image& image, const std::string& name)
{
    PictureMetadata m;
    m.source = name;
    image.readMetadata();
    const Exiv2::ExifData& exif = image.exifData();
    if (!exif.empty()) {
        // Re-encoded, so the block is one exiv2 can read back whatever layout the file had.
        m.exif = encodeExif(exif, image.byteOrder() == Exiv2::invalidByteOrder ? Exiv2::littleEndian
                                                                              : image.byteOrder());
    }
    if (!image.iptcData().empty()) {
        const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(image.iptcData());
        m.iptc = bytesOf(iptc);
    }
    m.xmp = image.xmpPacket();
    if (m.xmp.empty() && !image.xmpData().empty())
        Exiv2::XmpParser::encode(m.xmp, image.xmpData(), Exiv2::XmpParser::useCompactFormat);
    if (image.iccProfileDefined()) {
        m.icc = bytesOf(*image.iccProfile());
    } else {
        const auto icc = exif.findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile"));
        if (icc != exif.end() && icc->size() > 0) {
            m.icc.resize(icc->size());
            icc->copy(m.icc.data(), Exiv2::invalidByteOrder);
        }
    }
    return m;
}

}  // namespace

std::string softwareName() { return std::string("VELTRAN ") + kVersionDate; }

PictureMetadata readPictureMetadata(ByteView file, const std::string& name)
{
    setUpExiv2();
    LogCapture log;
    PictureMetadata m;
    try {
        auto image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
        if (!image.get()) return m;
        m = readFrom(*image, name);
    } catch (const Exiv2::AnyError& e) {
        // Files exiv2 does not know (bitmaps, GIF) simply hold no camera data.
        if (e.code() == Exiv2::kerFileContainsUnknownImageType || e.code() == Exiv2::kerUnsupportedImageType)
            return PictureMetadata::from(name);
        m = PictureMetadata::from(name);
        m.problem = e.what();
    } catch (const std::exception& e) {
        m = PictureMetadata::from(name);
        m.problem = e.what();
    }
    if (m.problem.empty() && !log.error.empty()) {
        m = PictureMetadata::from(name);
        m.problem = log.error;
    }
    return m;
}

PictureMetadata readPictureMetadataFile(const std::string& path)
{
    try {
        const Bytes file = readWholeFile(path);
        return readPictureMetadata(file, bareName(path));
    } catch (const std::exception& e) {
        PictureMetadata m = PictureMetadata::from(bareName(path));
        m.problem = e.what();
        return m;
    }
}

PictureMetadata resultMetadata(const PictureMetadata& source, int width, int height, bool withProfile)
{
    setUpExiv2();
    LogCapture log;
    PictureMetadata m;
    m.source = source.source;
    if (!source.problem.empty()) return m;
    try {
        if (!source.exif.empty()) m.exif = reducedExif(source.exif, width, height);
        m.iptc = source.iptc;
        if (!source.xmp.empty()) m.xmp = reducedXmp(source.xmp, width, height);
        if (withProfile && rgbProfile(source.icc)) m.icc = source.icc;
    } catch (const std::exception& e) {
        m = PictureMetadata::from(source.source);
        m.problem = e.what();
    }
    return m;
}

Bytes embedMetadata(Bytes encoded, const PictureMetadata& data)
{
    if (data.exif.empty() && data.iptc.empty() && data.xmp.empty()) return encoded;
    setUpExiv2();
    LogCapture log;
    try {
        auto image = Exiv2::ImageFactory::open(encoded.data(), long(encoded.size()));
        if (!image.get()) return encoded;
        const int type = image->imageType();
        if (type != Exiv2::ImageType::jpeg && type != Exiv2::ImageType::png) return encoded;
        image->readMetadata();  // keeps the colour profile the encoder wrote
        Exiv2::ExifData exif;
        decodeExif(exif, data.exif);
        image->setExifData(exif);
        Exiv2::IptcData iptc;
        if (!data.iptc.empty()) Exiv2::IptcParser::decode(iptc, data.iptc.data(), std::uint32_t(data.iptc.size()));
        image->setIptcData(iptc);
        if (!data.xmp.empty()) image->setXmpPacket(data.xmp);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf all = io.read(long(io.size()));
        return bytesOf(all);
    } catch (const std::exception& e) {
        throw UserError(std::string("The camera data could not be written into the picture (") + e.what() + ").");
    }
}

}  // namespace veltran
