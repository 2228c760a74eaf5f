// Writing MPO files: the layout and index numbers, the pictures coming back unchanged through
// our splitter, an independent reader (exiftool) seeing a two-picture MPO, and the dialog's
// name rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "depth3d/mpo_split.h"
#include "depth3d/mpo_write.h"

using namespace veltran;
namespace fs = std::filesystem;

namespace {

// Reads the four bytes at offsets at to at + 3 as a little-endian unsigned number, lowest byte
// first. at + 3 must lie inside b.
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// Encodes a w × h picture. Blue comes from a linear congruential sequence started at seed, and
// green and red follow x·3 and y·5, wrapping at 256. Each seed therefore gives a different but
// repeatable JPEG.
Bytes jpegOf(int w, int h, unsigned seed)
{
    Image img(w, h);
    unsigned s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            img.setPixel(x, y, {std::uint8_t(s >> 16), std::uint8_t(x * 3), std::uint8_t(y * 5)});
        }
    return encodeJpeg(img);
}

// A JPEG-like file of an exact size: start marker, an 18-byte JFIF segment, filler, end marker.
Bytes sized(std::size_t size)
{
    // The filler counts modulo 200, so it never writes 0xFF and cannot look like a marker. The
    // size is exact only from 22 bytes up, because the head and the end marker already take 22.
    Bytes b{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    while (b.size() < size - 2) b.push_back(std::uint8_t(b.size() % 200));
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kStart{0xFF, 0xD8};
const Bytes kStandardJfif{0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01,
                          0x01, 0x01, 0x04, 0xB0, 0x04, 0xB0, 0x00, 0x00};

// A scratch folder named after the process id. It is emptied on construction, so leftovers from an
// earlier run cannot affect a test, and removed with its contents on destruction.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("veltran-mpow-" + std::to_string(::getpid()));
    TempFolder()
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

}  // namespace

TEST(WriteMpo, IndexNumbersFollowTheSourceSizes)
{
    const Bytes mpo = fusempobytes(sized(100000), sized(120000), "a.jpg", "b.jpg");
    // The second picture starts after a head block, a 191-byte segment and the first source less
    // 19 bytes: 3047 + 191 + 99981 = 103219.
    const std::size_t p1 = 3047 + 191 + (100000 - 19);
    ASSERT_EQ(p1, 103219u);
    // The second picture is a head block, 128 bytes and the second source less 19 bytes, so the
    // file totals 103219 + 3047 + 128 + 119981 = 226375.
    ASSERT_EQ(mpo.size(), p1 + 3047 + 128 + (120000 - 19));
    EXPECT_EQ(Bytes(mpo.begin(), mpo.begin() + 3047), mpoheadblock());
    EXPECT_EQ(Bytes(mpo.begin() + std::ptrdiff_t(p1), mpo.begin() + std::ptrdiff_t(p1) + 3047), mpoheadblock());
    // The index segment at 3047 declares 190 bytes; its numbers: entry 1 size, entry 2 size
    // and offset (from the MP header at 3055).
    EXPECT_EQ(mpo[3047], 0xFF);
    EXPECT_EQ(mpo[3048], 0xE2);
    EXPECT_EQ(mpo[3049] * 256 + mpo[3050], 190);
    // Entry 1 size equals p1. Entry 2 size is 3047 + 128 + 119981 = 123156, and its offset is
    // 103219 − 3055 = 100164.
    EXPECT_EQ(le32(mpo, 3047 + 62), 103219u);
    EXPECT_EQ(le32(mpo, 3047 + 78), 123156u);
    EXPECT_EQ(le32(mpo, 3047 + 82), 100164u);
    // The word at offset 58 does not depend on the sources; the loop below also compares it
    // between the two files.
    EXPECT_EQ(le32(mpo, 3047 + 58), 0x20020002u);
    // The segment that follows the second head copy holds 0x7F in the low byte of its declared
    // length.
    EXPECT_EQ(mpo[p1 + 3047 + 3], 0x7F);
    // Only the three numbers differ between files.
    const Bytes other = fusempobytes(sized(5000), sized(6000), "c.jpg", "d.jpg");
    // Skips offsets 62–65, 78–81 and 82–85, the three numbers checked above. Every other byte of
    // the segment must match a file built from 5000- and 6000-byte sources.
    for (std::size_t i = 3047; i < 3047 + 191; ++i)
        if (i < 3047 + 62 || (i >= 3047 + 66 && i < 3047 + 78) || i >= 3047 + 86) {
            EXPECT_EQ(mpo[i], other[i]) << i;
        }
}

TEST(WriteMpo, SplitsBackIntoTheSourcePictures)
{
    // Different sizes and seeds keep the two parts from being mistaken for each other.
    const Bytes left = jpegOf(64, 48, 1), right = jpegOf(72, 48, 2);
    // A source that starts with its tables keeps them (the picture would not decode without).
    const Bytes bare = cat({kStart, Bytes(left.begin() + 20, left.end())});
    // The Exif block each part is expected to carry is the head block without its two-byte start
    // marker.
    const Bytes exif(mpoheadblock().begin() + 2, mpoheadblock().end());
    struct {
        const char* what;
        Bytes a, b;
    } cases[] = {{"JFIF sources", left, right}, {"a source without application segment", bare, right}};
    for (const auto& c : cases) {
        const std::vector<Bytes> parts = mpoparts(fusempobytes(c.a, c.b, "a.jpg", "b.jpg"));
        ASSERT_EQ(parts.size(), 2u) << c.what;
        // Only a source that opens with the 0xE0 segment loses its first 20 bytes, the start
        // marker plus that 18-byte segment; otherwise only the start marker is replaced.
        const std::size_t bodyA = c.a[3] == 0xE0 ? 20 : 2;
        EXPECT_EQ(parts[0], cat({kStart, kStandardJfif, exif, Bytes(c.a.begin() + std::ptrdiff_t(bodyA), c.a.end())}))
            << c.what;
        EXPECT_EQ(parts[1], cat({kStart, kStandardJfif, exif, Bytes(c.b.begin() + 20, c.b.end())})) << c.what;
        // Comparing decoded pictures shows that the pixels survive, not just the byte layout.
        EXPECT_EQ(decodeJpeg(parts[0], "1"), decodeJpeg(c.a, "a")) << c.what;
        EXPECT_EQ(decodeJpeg(parts[1], "2"), decodeJpeg(c.b, "b")) << c.what;
    }
    // The thumbnail in the head is a picture of its own.
    const Bytes& head = mpoheadblock();
    // The bytes from offset 12 + 1468 = 1480 to the end of the head decode to a picture 160 pixels
    // wide.
    EXPECT_EQ(decodeJpeg(Bytes(head.begin() + 12 + 1468, head.end()), "thumb").width(), 160);
}

TEST(WriteMpo, RefusesWhatWouldLoseData)
{
    TempFolder f;
    writeFileAtomically(f.file("l.jpg"), jpegOf(16, 16, 3));
    writeFileAtomically(f.file("r.jpg"), jpegOf(16, 16, 4));
    writeFileAtomically(f.file("t.jpg"), Bytes{'t', 'e', 'x', 't'});
    const Bytes before = readWholeFile(f.file("l.jpg"));
    struct {
        const char* a;
        const char* b;
        const char* out;
        const char* message;
    } cases[] = {
        {"l.jpg", "r.jpg", "l.jpg", "The MPO file would replace its source l.jpg. Please choose another name."},
        {"l.jpg", "t.jpg", "x.mpo", "t.jpg is not a JPEG file, so no MPO file was made."},
        {"l.jpg", "gone.jpg", "x.mpo", "gone.jpg cannot be read: the file does not exist."},
    };
    // Each case must throw UserError with exactly this message; returning instead is a failure
    // that names the output.
    for (const auto& c : cases) {
        try {
            fusempo(f.file(c.a), f.file(c.b), f.file(c.out));
            ADD_FAILURE() << c.out;
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The failed calls must leave the source untouched and must not create the output file.
    EXPECT_EQ(readWholeFile(f.file("l.jpg")), before);
    EXPECT_FALSE(fs::exists(f.file("x.mpo")));
    // A name ending in .jpg.mpo differs from both sources, so it is accepted, and the splitter
    // then finds two pictures in the result.
    EXPECT_TRUE(fusempo(f.file("l.jpg"), f.file("r.jpg"), f.file("l_X_r.jpg.mpo")));
    EXPECT_EQ(splitmpo(f.file("l_X_r.jpg.mpo")), 2);
}

TEST(WriteMpo, ExiftoolReadsTwoPictures)
{
    // Skips rather than fails on machines where exiftool cannot be run.
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is not installed";
    TempFolder f;
    writeFileAtomically(f.file("l.jpg"), jpegOf(80, 60, 5));
    writeFileAtomically(f.file("r.jpg"), jpegOf(80, 60, 6));
    ASSERT_TRUE(fusempo(f.file("l.jpg"), f.file("r.jpg"), f.file("pair.mpo")));
    // -validate adds a Validate line, and 2>&1 folds exiftool's error output into the text
    // searched below.
    const std::string cmd = "exiftool -a -G1 -s -MPF:all -Warning -FileType -Model -validate '" + f.file("pair.mpo") + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) {
            // "[MPF0]          NumberOfImages    : 2" → "[MPF0] NumberOfImages : 2"
            std::string line;
            // Keeps a space only after a non-space character, which drops leading spaces and
            // collapses each run of spaces to one.
            for (const char* c = buf; *c && *c != '\n'; ++c)
                if (*c != ' ' || (!line.empty() && line.back() != ' ')) line += *c;
            out += line + "\n";
        }
        pclose(p);
    }
    // Inverts the size formula of the first test: the total minus the second picture's head,
    // segment and body gives where the second picture starts.
    const std::size_t p1 = readWholeFile(f.file("pair.mpo")).size() - 3047 - 128 - (readWholeFile(f.file("r.jpg")).size() - 19);
    const std::size_t size2 = readWholeFile(f.file("pair.mpo")).size() - p1;
    // Each expected line is searched with its newline, so a length cannot match the start of a
    // longer number.
    for (const std::string& line : std::vector<std::string>{"[MPF0] MPFVersion : 0100", "[MPF0] NumberOfImages : 2", "[MPImage1] MPImageFlags : Representative image",
          "[MPImage1] MPImageStart : 0", "[MPImage1] MPImageLength : " + std::to_string(p1),
          "[MPImage2] MPImageFormat : JPEG", "[MPImage2] MPImageStart : " + std::to_string(p1),
          "[MPImage2] MPImageLength : " + std::to_string(size2), "[MPF0] BaselineLength : 0.077",
          "[File] FileType : MPO", "[IFD0] Model : FinePix REAL 3D W1", "[ExifTool] Validate : OK"})
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
    // Any warning exiftool prints about the file fails the test.
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

TEST(WriteMpo, DialogNames)
{
    // A long second name is cut down to ght01, with .mpo replacing its extension. Short names keep
    // .jpg and gain .mpo.
    EXPECT_EQ(mponame("left.jpg", "scene_right01.jpg"), "left_X_ght01.mpo");
    EXPECT_EQ(mponame("a.jpg", "b.jpg"), "a_X_b.jpg.mpo");
    struct {
        const char* name;
        bool taken;
    } names[] = {{"photo.JPG", true}, {"x.jpg.bmp", false}, {"x.jpg.jpg", false}, {"a.jpeg", false}, {"jpg", false}};
    // Only photo.JPG is accepted, so an upper-case extension counts. A doubled or different
    // extension, .jpeg and a bare jpg are all refused.
    for (const auto& n : names) EXPECT_EQ(mposourcename(n.name), n.taken) << n.name;

    // Only entries marked [X] count. The first two, a.jpg and B.JPG, become the pair, and a third
    // marked entry does not stop the selection being ready.
    const MpoSources s = mposources({"[_] u.jpg", "[X] a.jpg", "[_] v.jpg", "[X] B.JPG", "[X] c.jpg"});
    EXPECT_TRUE(s.ready);
    EXPECT_EQ(s.name1, "a.jpg");
    EXPECT_EQ(s.name2, "B.JPG");
    // A single marked entry is not enough, and a marked non-JPEG among the first two makes the
    // selection not ready.
    EXPECT_FALSE(mposources({"[X] a.jpg"}).ready);
    EXPECT_FALSE(mposources({"[X] a.jpg", "[X] b.png", "[X] c.jpg"}).ready);
}
