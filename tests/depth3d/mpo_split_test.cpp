// Splitting MPO files assembled by the test from JPEG files of the program's own encoder, in
// the layouts cameras and MPO writers use; the two files written are compared byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/io/codecs.h"
#include "depth3d/mpo_split.h"

using namespace veltran;

namespace {

class Folder {
public:
    Folder()
    {
        // The process id and a counter that only grows give each Folder its own path.
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("veltran-mpo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Any leftover from an earlier run with the same process id is removed first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Directory order is unspecified, so the names are sorted for comparison.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void clear() const
    {
        // Only the entries are removed and the folder stays, so each case starts from an empty
        // folder.
        for (const auto& e : std::filesystem::directory_iterator(path_)) std::filesystem::remove(e.path());
    }

private:
    std::filesystem::path path_;
};

void write(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

Bytes read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A JPEG of the program's encoder: start marker, an 18-byte JFIF segment, then the tables,
// frame, scan and end marker.
Bytes jpegOf(int w, int h, unsigned seed)
{
    Image img(w, h);
    unsigned s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step fills blue and green from the state, while red follows x
            // + y.
            s = s * 1103515245u + 12345u;
            img.setPixel(x, y, {std::uint8_t(s >> 16), std::uint8_t(s >> 8), std::uint8_t(x + y)});
        }
    return encodeJpeg(img);
}

Bytes segment(std::uint8_t code, const std::string& id, std::size_t fill)
{
    // The segment starts with its marker and two length bytes that are filled in below, then holds
    // its id, a NUL and the fill.
    Bytes b{0xFF, code, 0, 0};
    b.insert(b.end(), id.begin(), id.end());
    b.push_back(0);
    for (std::size_t i = 0; i < fill; ++i) b.push_back(std::uint8_t(0x10 + i % 0x60));  // never 0xFF
    // The length counts its own two bytes and the payload but not the marker. For "MPF" with a
    // fill of 183 the segment is 4 + 3 + 1 + 183 = 191 bytes and its length is 189.
    const std::size_t length = b.size() - 2;
    b[2] = std::uint8_t(length >> 8), b[3] = std::uint8_t(length);
    return b;
}

// These are the two start-of-image bytes. A second copy inside an MPO marks where the second
// picture begins.
const Bytes kStart{0xFF, 0xD8};
// This standard JFIF segment is placed in front of a picture that brings none of its own, as the
// expected outputs below show.
const Bytes kStandardJfif{0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01,
                          0x01, 0x01, 0x04, 0xB0, 0x04, 0xB0, 0x00, 0x00};

// Bytes 2..19 are the encoder's 18-byte JFIF segment, and everything from byte 20 on is the body.
Bytes jfifOf(const Bytes& jpeg) { return Bytes(jpeg.begin() + 2, jpeg.begin() + 20); }
Bytes bodyOf(const Bytes& jpeg) { return Bytes(jpeg.begin() + 20, jpeg.end()); }

}  // namespace

TEST(SplitMpo, WritesBothPicturesByteForByte)
{
    Folder folder;
    const Bytes exif = segment(0xE1, "Exif", 200);
    const Bytes index = segment(0xE2, "MPF", 90);
    const Bytes attributes = segment(0xE2, "MPF", 40);
    const Bytes small1 = jpegOf(16, 8, 1), small2 = jpegOf(24, 8, 2);
    const Bytes large1 = jpegOf(320, 300, 3), large2 = jpegOf(360, 300, 4);  // each beyond one window
    ASSERT_GT(large1.size(), 65533u);

    // The MPO writer's layout: its index segment declares one byte more than it writes, the
    // last byte of the source's JFIF segment completing it.
    Bytes writer_index = segment(0xE2, "MPF", 183);
    ASSERT_EQ(writer_index.size(), 191u);
    // The length is raised from 189 to 190, so the segment claims the next byte as its own.
    writer_index[3] = 190;
    // Starting at byte 19 supplies the single byte that the longer length swallows.
    auto fromLastJfifByte = [](const Bytes& jpeg) { return Bytes(jpeg.begin() + 19, jpeg.end()); };

    struct Case {
        const char* what;
        // Each expected output is the start marker, then its own or the standard JFIF, then Exif
        // if the picture had one, then the body. The MPF segments are not kept.
        Bytes mpo, first, second;
    } cases[] = {
        {"camera layout", cat({kStart, exif, index, bodyOf(small1), kStart, exif, attributes, bodyOf(small2)}),
         cat({kStart, kStandardJfif, exif, bodyOf(small1)}), cat({kStart, kStandardJfif, exif, bodyOf(small2)})},
        {"large pictures", cat({kStart, exif, index, bodyOf(large1), kStart, exif, attributes, bodyOf(large2)}),
         cat({kStart, kStandardJfif, exif, bodyOf(large1)}), cat({kStart, kStandardJfif, exif, bodyOf(large2)})},
        {"own JFIF kept, second without Exif",
         cat({kStart, jfifOf(small1), exif, index, bodyOf(small1), kStart, attributes, bodyOf(large2)}),
         cat({kStart, jfifOf(small1), exif, bodyOf(small1)}), cat({kStart, kStandardJfif, bodyOf(large2)})},
        {"padding between the pictures",
         cat({kStart, exif, index, bodyOf(large1), Bytes(70000, 0), kStart, exif, attributes, bodyOf(small2)}),
         cat({kStart, kStandardJfif, exif, bodyOf(large1)}), cat({kStart, kStandardJfif, exif, bodyOf(small2)})},
        {"writer layout",
         cat({kStart, exif, writer_index, fromLastJfifByte(small1), kStart, exif, attributes, bodyOf(small2)}),
         cat({kStart, kStandardJfif, exif, bodyOf(small1)}), cat({kStart, kStandardJfif, exif, bodyOf(small2)})},
    };
    for (const auto& c : cases) {
        // The folder is emptied so that each case's listing holds only its own three files.
        folder.clear();
        write(folder.file("pair.mpo"), c.mpo);
        EXPECT_EQ(splitmpo(folder.file("pair.mpo")), 2) << c.what;
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"pair.mpo", "pair_mpo1.jpg", "pair_mpo2.jpg"})) << c.what;
        EXPECT_EQ(read(folder.file("pair_mpo1.jpg")), c.first) << c.what;
        EXPECT_EQ(read(folder.file("pair_mpo2.jpg")), c.second) << c.what;
    }
    // The pictures themselves are untouched.
    EXPECT_EQ(decodeJpeg(read(folder.file("pair_mpo1.jpg")), "1"), decodeJpeg(small1, "a"));
}

TEST(SplitMpo, OnePictureOrNoJpegAtAll)
{
    Folder folder;
    const Bytes one = jpegOf(16, 16, 5);
    write(folder.file("one.mpo"), one);
    // A plain JPEG gives one file identical to the input.
    EXPECT_EQ(splitmpo(folder.file("one.mpo")), 1);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"one.mpo", "one_mpo1.jpg"}));
    EXPECT_EQ(read(folder.file("one_mpo1.jpg")), one);  // its own JFIF segment and body

    write(folder.file("text.mpo"), Bytes{'n', 'o', ' ', 'j', 'p', 'e', 'g'});
    EXPECT_EQ(splitmpo(folder.file("text.mpo")), 0);
    // Text holding no JPEG writes nothing, so the folder still has just three files.
    EXPECT_EQ(folder.names().size(), 3u);

    try {
        splitmpo(folder.file("missing.mpo"));
        ADD_FAILURE() << "a missing file was split";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "missing.mpo cannot be read: the file does not exist.");
    }
}

TEST(SplitMpo, DamagedFilesNeverCrash)
{
    Folder folder;
    const Bytes exif = segment(0xE1, "Exif", 60);
    const Bytes good = cat({kStart, exif, segment(0xE2, "MPF", 50), bodyOf(jpegOf(16, 16, 6)), kStart, exif,
                            segment(0xE2, "MPF", 30), bodyOf(jpegOf(16, 16, 7))});
    std::vector<Bytes> copies;
    // Truncated copies are cut at about forty evenly spaced lengths, starting from an empty file.
    for (std::size_t len = 0; len < good.size(); len += good.size() / 40 + 1)
        copies.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(len));
    std::uint64_t state = 42;
    for (int k = 0; k < 80; ++k) {
        // A 64-bit linear congruential step draws each copy's position and bit.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        Bytes copy = good;
        // Odd copies flip one bit anywhere in the file; even copies flip one within the first 400
        // bytes, where the headers lie.
        const std::size_t at = k % 2 ? (state >> 33) % good.size() : (state >> 33) % 400;
        copy[at] ^= std::uint8_t(1u << ((state >> 20) % 8));
        if (k % 5 == 0) copy[at] = 0xFF;  // stray markers
        copies.push_back(std::move(copy));
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        folder.clear();
        write(folder.file("d.mpo"), copies[i]);
        const int written = splitmpo(folder.file("d.mpo"));
        EXPECT_GE(written, 0) << i;
        EXPECT_LE(written, 2) << i;
        // Whatever the damage, the number of files written must equal the returned count.
        EXPECT_EQ(int(folder.names().size()), 1 + written) << i;
    }
}
