// The MPO writer: a fixed Exif head (the record of a Fujifilm FinePix REAL 3D W1, the camera
// stereo viewers know best) in front of each picture, the multi-picture index after the first
// head and the attribute segment after the second, then each source JPEG from its tables on.
#include "depth3d/mpo_write.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/io/file_access.h"
#include "engine/errors.h"

namespace veltran {

namespace {

// Offsets inside the TIFF structure of the head (from its "II").
constexpr std::size_t kTiffSize = kMpoHeadSize - 12;
constexpr std::uint32_t kExifIfd = 300, kMakerNote = 866, kMakerNoteSize = 454, kInterop = 1320, kIfd1 = 1350,
                        kThumbnail = 1468, kThumbnailSize = 1567;

enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7, kSRational = 10 };

void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}

// Writes one directory at a fixed place; values that do not fit into an entry go into the
// data area after it, in the order of the entries.
class Directory {
public:
    Directory(Bytes& tiff, std::uint32_t at, int entries, std::uint32_t base = 0)
        : b_(tiff), base_(base), entry_(at + 2), data_(at + 2 + 12 * std::uint32_t(entries) + 4)
    {
        put16(b_, at, std::uint32_t(entries));
    }

    void value(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t v)
    {
        head(tag, type, count);
        put32(b_, entry_ + 8, v);
        entry_ += 12;
    }
    // Text or bytes: inside the entry when they fit, otherwise in the data area.
    void bytes(std::uint16_t tag, std::uint16_t type, const std::string& data)
    {
        head(tag, type, std::uint32_t(data.size()));
        if (data.size() <= 4) {
            std::memcpy(&b_[entry_ + 8], data.data(), data.size());
        } else {
            put32(b_, entry_ + 8, data_ - base_);
            std::memcpy(&b_[data_], data.data(), data.size());
            data_ += std::uint32_t(data.size() + data.size() % 2);
        }
        entry_ += 12;
    }
    void ascii(std::uint16_t tag, const std::string& text) { bytes(tag, kAscii, text + std::string(1, '\0')); }
    void fraction(std::uint16_t tag, std::uint16_t type, std::uint32_t num, std::uint32_t den)
    {
        head(tag, type, 1);
        put32(b_, entry_ + 8, data_ - base_);
        put32(b_, data_, num);
        put32(b_, data_ + 4, den);
        data_ += 8;
        entry_ += 12;
    }
    // A block placed elsewhere (the maker note, the thumbnail).
    void pointer(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t offset)
    {
        value(tag, type, count, offset);
    }
    // The offset of the next directory; returns where the data area ended.
    std::uint32_t finish(std::uint32_t next)
    {
        put32(b_, entry_, next);
        return data_;
    }

private:
    void head(std::uint16_t tag, std::uint16_t type, std::uint32_t count)
    {
        put16(b_, entry_, tag);
        put16(b_, entry_ + 2, type);
        put32(b_, entry_ + 4, count);
    }

    Bytes& b_;
    std::uint32_t base_, entry_, data_;
};

void expectAt(std::uint32_t got, std::uint32_t want)
{
    if (got != want) throw std::logic_error("MPO head: a block ends at " + std::to_string(got) + ", not " + std::to_string(want));
}

// A Fujifilm maker note: its name, the offset of its directory, the directory (offsets from
// the note's start), zeros to its fixed size.
Bytes makernote()
{
    Bytes note(kMakerNoteSize, 0);
    std::memcpy(note.data(), "FUJIFILM", 8);
    put32(note, 8, 12);
    Directory d(note, 12, 12);
    d.bytes(0x0000, kUndefined, "0130");   // version
    d.ascii(0x1000, "NORMAL ");            // quality
    d.value(0x1001, kShort, 1, 3);         // sharpness: normal
    d.value(0x1002, kShort, 1, 0);         // white balance: auto
    d.value(0x1003, kShort, 1, 0);         // saturation: normal
    d.value(0x1010, kShort, 1, 2);         // flash: off
    d.value(0x1021, kShort, 1, 0);         // focus mode: auto
    d.value(0x1031, kShort, 1, 0);         // picture mode: auto
    d.value(0x1100, kShort, 1, 0);         // auto bracketing: off
    d.value(0x1300, kShort, 1, 0);         // blur warning: none
    d.value(0x1301, kShort, 1, 0);         // focus warning: good
    d.value(0x1302, kShort, 1, 0);         // exposure warning: good
    d.finish(0);
    return note;
}

// A baseline JPEG of a plain grey 160 × 120 picture, its JFIF segment replaced by a comment
// that brings it to the fixed size.
Bytes thumbnail()
{
    Image grey(160, 120);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) grey.setPixel(x, y, {128, 128, 128});
    const Bytes jpeg = encodeJpeg(grey);
    if (jpeg.size() < 20 || jpeg[2] != 0xFF || jpeg[3] != 0xE0) throw std::logic_error("MPO head: unexpected thumbnail");
    const std::size_t body = jpeg.size() - 20;
    if (body + 2 + 4 > kThumbnailSize) throw std::logic_error("MPO head: thumbnail too large");
    const std::size_t comment = kThumbnailSize - 2 - body;  // the whole comment segment
    Bytes t{0xFF, 0xD8, 0xFF, 0xFE, std::uint8_t((comment - 2) >> 8), std::uint8_t(comment - 2)};
    t.resize(2 + comment, ' ');
    t.insert(t.end(), jpeg.begin() + 20, jpeg.end());
    return t;
}

Bytes buildhead()
{
    Bytes tiff(kTiffSize, 0);
    tiff[0] = 'I', tiff[1] = 'I';
    put16(tiff, 2, 42);
    put32(tiff, 4, 8);

    Directory ifd0(tiff, 8, 12);
    ifd0.ascii(0x010F, "FUJIFILM");
    ifd0.ascii(0x0110, "FinePix REAL 3D W1");
    ifd0.value(0x0112, kShort, 1, 1);
    ifd0.fraction(0x011A, kRational, 72, 1);
    ifd0.fraction(0x011B, kRational, 72, 1);
    ifd0.value(0x0128, kShort, 1, 2);
    ifd0.ascii(0x0131, "Digital Camera FinePix REAL 3D W1 Ver1.00");
    ifd0.ascii(0x0132, "2012:02:17 22:24:52");
    ifd0.value(0x0213, kShort, 1, 2);
    ifd0.ascii(0x8298, "    ");
    ifd0.pointer(0x8769, kLong, 1, kExifIfd);
    // PrintIM: name, version, two reserved bytes, two entries of a tag and a value.
    std::string printim("PrintIM\0" "0250" "\0\0" "\2\0", 16);
    printim += std::string("\1\0\x16\0\x16\0" "\2\0\1\0\0\0", 12);
    ifd0.bytes(0xC4A5, kUndefined, printim);
    expectAt(ifd0.finish(kIfd1), kExifIfd);

    Directory exif(tiff, kExifIfd, 36);
    exif.fraction(0x829A, kRational, 10, 1800);
    exif.fraction(0x829D, kRational, 800, 100);
    exif.value(0x8822, kShort, 1, 2);
    exif.value(0x8827, kShort, 1, 100);
    exif.bytes(0x9000, kUndefined, "0220");
    exif.ascii(0x9003, "2012:02:07 22:24:52");
    exif.ascii(0x9004, "2012:02:07 22:24:52");
    exif.bytes(0x9101, kUndefined, std::string("\1\2\3\0", 4));
    exif.fraction(0x9102, kRational, 20, 10);
    exif.fraction(0x9201, kSRational, 751, 100);
    exif.fraction(0x9202, kRational, 600, 100);
    exif.fraction(0x9203, kSRational, 848, 100);
    exif.fraction(0x9204, kSRational, 0, 100);
    exif.fraction(0x9205, kRational, 340, 100);
    exif.value(0x9207, kShort, 1, 5);
    exif.value(0x9208, kShort, 1, 0);
    exif.value(0x9209, kShort, 1, 24);
    exif.fraction(0x920A, kRational, 630, 100);
    exif.pointer(0x927C, kUndefined, kMakerNoteSize, kMakerNote);
    exif.bytes(0xA000, kUndefined, "0100");
    exif.value(0xA001, kShort, 1, 1);
    exif.value(0xA002, kShort, 1, 5);
    exif.value(0xA003, kShort, 1, 5);
    exif.pointer(0xA005, kLong, 1, kInterop);
    exif.fraction(0xA20E, kRational, 5952, 1);
    exif.fraction(0xA20F, kRational, 5952, 1);
    exif.value(0xA210, kShort, 1, 3);
    exif.value(0xA217, kShort, 1, 2);
    exif.bytes(0xA300, kUndefined, std::string("\3", 1));
    exif.bytes(0xA301, kUndefined, std::string("\1", 1));
    exif.value(0xA401, kShort, 1, 0);
    exif.value(0xA402, kShort, 1, 0);
    exif.value(0xA403, kShort, 1, 0);
    exif.value(0xA406, kShort, 1, 0);
    exif.value(0xA40A, kShort, 1, 0);
    exif.value(0xA40C, kShort, 1, 0);
    expectAt(exif.finish(0), kMakerNote);

    const Bytes note = makernote();
    std::copy(note.begin(), note.end(), tiff.begin() + kMakerNote);

    Directory interop(tiff, kInterop, 2);
    interop.ascii(0x0001, "R98");
    interop.bytes(0x0002, kUndefined, "0100");
    expectAt(interop.finish(0), kIfd1);

    Directory ifd1(tiff, kIfd1, 8);
    ifd1.value(0x0103, kShort, 1, 6);
    ifd1.value(0x0112, kShort, 1, 1);
    ifd1.fraction(0x011A, kRational, 72, 1);
    ifd1.fraction(0x011B, kRational, 72, 1);
    ifd1.value(0x0128, kShort, 1, 2);
    ifd1.pointer(0x0201, kLong, 1, kThumbnail);
    ifd1.value(0x0202, kLong, 1, kThumbnailSize);
    ifd1.value(0x0213, kShort, 1, 2);
    expectAt(ifd1.finish(0), kThumbnail);

    const Bytes thumb = thumbnail();
    std::copy(thumb.begin(), thumb.end(), tiff.begin() + kThumbnail);

    const std::uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x0B, 0xE3, 'E', 'x', 'i', 'f', 0, 0};
    Bytes head(kMpoHeadSize);
    std::copy(std::begin(start), std::end(start), head.begin());
    std::copy(tiff.begin(), tiff.end(), head.begin() + 12);
    return head;
}

// The MP index segment: 191 bytes written, its length field declaring 190 (the byte after it
// is the first one copied from the source). Sizes and the second offset are filled in later.
Bytes indexsegment(std::uint32_t size1, std::uint32_t size2, std::uint32_t offset2)
{
    Bytes s(191, 0);
    const std::uint8_t start[] = {0xFF, 0xE2, 0x00, 0xBE, 'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    std::memcpy(s.data(), start, sizeof start);
    constexpr std::size_t mp = 8;  // MP offsets count from the "II"
    Directory index(s, mp + 8, 3, mp);
    index.bytes(0xB000, kUndefined, "0100");
    index.value(0xB001, kLong, 1, 2);
    index.pointer(0xB002, kUndefined, 32, 50);
    index.finish(82);
    put32(s, 58, 0x20020002);
    put32(s, 62, size1);
    put32(s, 66, 0);
    put32(s, 74, 0x00020002);
    put32(s, 78, size2);
    put32(s, 82, offset2);
    Directory attributes(s, mp + 82, 4, mp);
    attributes.value(0xB101, kLong, 1, 1);
    attributes.value(0xB204, kLong, 1, 1);
    attributes.pointer(0xB205, kSRational, 1, 136);
    attributes.pointer(0xB206, kRational, 1, 144);
    attributes.finish(0);
    put32(s, 144, 0), put32(s, 148, 1);
    put32(s, 152, 77), put32(s, 156, 1000);
    return s;
}

// The second picture's MP attribute segment: 128 bytes written, length field 127.
Bytes attributesegment()
{
    Bytes s(128, 0);
    const std::uint8_t start[] = {0xFF, 0xE2, 0x00, 0x7F, 'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    std::memcpy(s.data(), start, sizeof start);
    constexpr std::size_t mp = 8;
    Directory d(s, mp + 8, 5, mp);
    d.bytes(0xB000, kUndefined, "0100");
    d.value(0xB101, kLong, 1, 2);
    d.value(0xB204, kLong, 1, 1);
    d.pointer(0xB205, kSRational, 1, 74);
    d.pointer(0xB206, kRational, 1, 82);
    d.finish(0);
    put32(s, 82, 22), put32(s, 86, 10);
    put32(s, 90, 77), put32(s, 94, 1000);
    return s;
}

// Appends the source from its tables on. The segment written just before declares one byte
// more than it wrote: the last byte of the source's first application segment completes it.
// A source that starts with another segment keeps it, and a zero byte completes the segment.
void appendsource(Bytes& out, const Bytes& src, const std::string& name)
{
    const std::size_t n = src.size();
    if (n < 4 || src[0] != 0xFF || src[1] != 0xD8) throw UserError(name + " is not a JPEG file, so no MPO file was made.");
    std::size_t i = 2;
    while (i + 1 < n && (src[i] != 0xFF || src[i + 1] == 0x00 || src[i + 1] == 0xFF)) ++i;
    if (i + 3 >= n) throw UserError(name + " holds no JPEG picture, so no MPO file was made.");
    const int code = src[i + 1];
    if (code >= 0xE0 && code <= 0xEF) {
        const std::size_t length = std::size_t(src[i + 2]) * 256 + src[i + 3] + 2;
        const std::size_t from = i + length - 1;
        if (from + 2 >= n) throw UserError(name + " is cut off after its first segment, so no MPO file was made.");
        out.insert(out.end(), src.begin() + std::ptrdiff_t(from), src.end());
    } else {
        out.push_back(0);
        out.insert(out.end(), src.begin() + std::ptrdiff_t(i), src.end());
    }
}

bool endswithjpg(const std::string& name, std::size_t& at)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    at = lower.find(".jpg");
    return at != std::string::npos && at + 4 == lower.size();
}

}  // namespace

const Bytes& mpoheadblock()
{
    static const Bytes head = buildhead();
    return head;
}

Bytes fusempobytes(const Bytes& first, const Bytes& second, const std::string& firstName, const std::string& secondName)
{
    const Bytes& head = mpoheadblock();
    Bytes out(head);
    out.resize(out.size() + 191);  // the index, filled in once the sizes are known
    appendsource(out, first, firstName);
    const std::size_t p1 = out.size();
    out.insert(out.end(), head.begin(), head.end());
    const Bytes attributes = attributesegment();
    out.insert(out.end(), attributes.begin(), attributes.end());
    appendsource(out, second, secondName);
    const std::size_t e = out.size();
    if (e > 0xFFFFFFFFu) throw UserError("The two pictures are too large for one MPO file.");
    const Bytes index = indexsegment(std::uint32_t(p1), std::uint32_t(e - p1), std::uint32_t(p1 - (kMpoHeadSize + 8)));
    std::copy(index.begin(), index.end(), out.begin() + std::ptrdiff_t(kMpoHeadSize));
    return out;
}

bool fusempo(const std::string& first, const std::string& second, const std::string& output)
{
    std::error_code ec;
    for (const std::string* source : {&first, &second})
        if (std::filesystem::equivalent(*source, output, ec))
            throw UserError("The MPO file would replace its source " + bareName(*source) + ". Please choose another name.");
    const Bytes mpo = fusempobytes(readWholeFile(first), readWholeFile(second), bareName(first), bareName(second));
    writeFileAtomically(output, mpo);
    return !mpo.empty();
}

bool mposourcename(const std::string& name)
{
    std::size_t at = 0;
    return endswithjpg(name, at);
}

std::string mponame(const std::string& name1, const std::string& name2)
{
    const std::string tail = name2.size() <= 8 ? name2 : name2.substr(name2.size() - 9, 5);
    return name1.substr(0, name1.size() >= 4 ? name1.size() - 4 : 0) + "_X_" + tail + ".mpo";
}

MpoSources mposources(const std::vector<std::string>& list)
{
    MpoSources s;
    int found = 0;
    for (const std::string& entry : list) {
        if (entry.size() < 2 || entry[1] != 'X') continue;
        const std::string name = entry.size() > 4 ? entry.substr(4, 249) : std::string();
        (found == 0 ? s.name1 : s.name2) = name;
        if (++found == 2) break;
    }
    s.ready = found == 2 && mposourcename(s.name1) && mposourcename(s.name2);
    return s;
}

}  // namespace veltran
