// loadimage, savejpg, dateida and the names of generated files, on files in a private folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "io_test_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// Fixture that gives each test its own temporary folder and points the workspace's current folder
// at it, so the bare names passed to loadimage and savejpg are found there.
struct Folder : ::testing::Test {
    TempFolder folder;
    Workspace ws;
    void SetUp() override { ws.current_folder = folder.path(); }
    void put(const std::string& name, ByteView bytes) { writeBytes(folder.file(name), bytes); }
};

// Runs f and returns the text of the UserError it throws, or "(no error)" if f returns normally;
// any other exception escapes and fails the test.
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const UserError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

using LoadImage = Folder;

// Every listed extension, in any letter case, decodes to the 12x7 source and records the size and
// the bare name; the GIF and JPEG cases are checked only for size because their pixels may differ.
TEST_F(LoadImage, DecodesListedTypesWhateverTheCaseOfTheExtension)
{
    const Image picture = patternPicture(12, 7);
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"a.JPG", encodeJpeg(picture)},
        {"b.Jpeg", encodeJpeg(picture)},
        {"c.png", encodePng(picture)},
        {"d.BMP", encodeBmp(picture)},
        {"e.gif", encodeGif(picture)},
        {"f.tif", makeTiff(folder.file("scratch"), 12, 7, {}, [](int x, int, int c) { return unsigned(x * 9 + c); })},
        {"g.TIFF", makeTiff(folder.file("scratch"), 12, 7, {}, [](int x, int, int c) { return unsigned(x * 9 + c); })},
    };
    // Both TIFF cases were built through the same scratch file, which works because makeTiff reads
    // the bytes back before it returns.
    for (const auto& c : cases) {
        put(c.name, c.bytes);
        // Resetting to 1x1 first means a picture left over from the previous case cannot pass the
        // width check.
        ws.bmp_load = Image(1, 1);
        loadimage(ws, c.name);
        EXPECT_EQ(ws.bmp_load.width(), 12) << c.name;
        EXPECT_EQ(ws.load_width, 12) << c.name;
        EXPECT_EQ(ws.load_height, 7) << c.name;
        EXPECT_EQ(ws.loaded_file_name, c.name);
        // Every source is in colour, so the loader must not mark the result as grey.
        EXPECT_FALSE(ws.bmp_load.isGrey()) << c.name;
    }
    // Lossless formats give the exact pixels.
    loadimage(ws, "c.png");
    EXPECT_EQ(ws.bmp_load, picture);
    loadimage(ws, "d.BMP");
    EXPECT_EQ(ws.bmp_load, picture);
}

TEST_F(LoadImage, ASeriesHandsTheReplacedPictureToTheSpare)
{
    // A series loaded with a spare: each new picture takes the spare's memory and the one it
    // replaces becomes the spare; a file that cannot be decoded still leaves bmp_load as it was.
    const Image first = patternPicture(12, 7), second = patternPicture(12, 7, 40);
    put("1.png", encodePng(first));
    put("2.png", encodePng(second));
    // Only the first four bytes of a PNG signature, so the sniffer sees PNG but decoding must
    // fail.
    put("3.png", Bytes{0x89, 'P', 'N', 'G'});
    Image spare(12, 7);
    loadimage(ws, "1.png", &spare);
    loadimage(ws, "2.png", &spare);
    EXPECT_EQ(ws.bmp_load, second);
    // The spare now holds the first picture, so the replaced buffer was handed over rather than
    // thrown away.
    EXPECT_EQ(spare, first);
    // The failed load must keep both the picture and the recorded name of 2.png.
    EXPECT_THROW(loadimage(ws, "3.png", &spare), UserError);
    EXPECT_EQ(ws.bmp_load, second);
    EXPECT_EQ(ws.loaded_file_name, "2.png");
}

// An unlisted extension is skipped without decoding and without an error: the picture and
// load_width stay, yet loaded_file_name still takes the new name.
TEST_F(LoadImage, OtherExtensionsLeaveThePreviousPicture)
{
    const Image previous = patternPicture(5, 4);
    put("pair.mpo", encodeJpeg(patternPicture(9, 9)));  // decodable content, but not a listed type
    put("notes.txt", Bytes{'h', 'i'});
    for (const char* name : {"pair.mpo", "notes.txt"}) {
        ws.bmp_load = previous;
        loadimage(ws, name);
        EXPECT_EQ(ws.bmp_load, previous) << name;
        EXPECT_EQ(ws.load_width, 5) << name;
        EXPECT_EQ(ws.loaded_file_name, name);
    }
}

// A .jps file loads as one 32x10 picture; comparing the folder listing before and after catches
// any file the load leaves behind.
TEST_F(LoadImage, StereoJpegReadsBothHalvesAndLeavesTheFolderAsItWas)
{
    Image pair = patternPicture(32, 10);
    put("s.jps", encodeJpeg(pair));
    const auto before = folder.names();
    loadimage(ws, "s.jps");
    EXPECT_EQ(ws.bmp_load.width(), 32);
    EXPECT_EQ(ws.bmp_load.height(), 10);
    EXPECT_EQ(ws.loaded_file_name, "s.jps");
    EXPECT_EQ(folder.names(), before);
}

// The folder part of the argument is dropped and the bare name is looked up in the current folder;
// the bytes, not the extension, choose the decoder.
TEST_F(LoadImage, OnlyTheBareNameCountsAndContentDecidesTheDecoder)
{
    const Image picture = patternPicture(6, 3);
    put("shot.jpg", encodePng(picture));  // a PNG file under a JPEG name
    loadimage(ws, "/some/other/folder/shot.jpg");
    EXPECT_EQ(ws.bmp_load, picture);
    EXPECT_EQ(ws.loaded_file_name, "shot.jpg");
}

// Each failure throws a UserError whose text is the bare name plus a reason sentence, and it
// changes neither bmp_load nor loaded_file_name.
TEST_F(LoadImage, UnreadableFilesEndWithTheReasonAndKeepThePreviousPicture)
{
    const Bytes jpeg = encodeJpeg(patternPicture(40, 30));
    // The first half of a valid JPEG gives the truncated case.
    put("pcb_003.jpg", Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)));
    put("empty.png", Bytes{});
    put("text.bmp", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    const Image previous = patternPicture(3, 3);
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        {"pcb_003.jpg", "pcb_003.jpg cannot be read: the file is truncated."},
        {"empty.png", "empty.png cannot be read: the file is empty."},
        {"text.bmp", "text.bmp cannot be read: the file is not a bitmap picture."},
        {"missing.gif", "missing.gif cannot be read: the file does not exist."},
    };
    for (const auto& c : cases) {
        ws.bmp_load = previous;
        ws.loaded_file_name = "before.jpg";
        EXPECT_EQ(messageOf([&] { loadimage(ws, c.name); }), c.message);
        EXPECT_EQ(ws.bmp_load, previous) << c.name;
        EXPECT_EQ(ws.loaded_file_name, "before.jpg") << c.name;
    }
}

using SaveJpg = Folder;

// With "asis", the first save keeps the name's extension and rewrites output_format to it; later
// saves then use ".png" whatever extension the name has.
TEST_F(SaveJpg, AsIsTakesTheFormatFromTheFirstNameAndKeepsIt)
{
    const Image picture = patternPicture(8, 8);
    ws.output_format = "asis";
    savejpg(ws, picture, "x.png");
    EXPECT_EQ(ws.output_format, ".png");
    EXPECT_EQ(ws.last_saved_name, "x.png");
    savejpg(ws, picture, "y.jpg");
    EXPECT_EQ(ws.last_saved_name, "y.png");
    // Only the two PNG files exist, so no y.jpg was written.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"x.png", "y.png"}));
    EXPECT_EQ(sniffFormat(readBytes(folder.file("y.png"))), PictureFormat::Png);
    EXPECT_EQ(decodePictureFile(folder.file("y.png")), picture);
}

// The last extension is replaced, a missing one is appended, "asis" lower-cases the extension, and
// a .tif name under "asis" is written as JPEG.
TEST_F(SaveJpg, TheExtensionIsReplacedByTheOutputFormat)
{
    struct Case {
        const char* format;
        const char* name;
        const char* written;
        PictureFormat content;
    } cases[] = {
        {".jpg", "pic.bmp", "pic.jpg", PictureFormat::Jpeg},
        {".jpg", "a.b.bmp", "a.b.jpg", PictureFormat::Jpeg},
        {".bmp", "vnsharpclone.bmp", "vnsharpclone.bmp", PictureFormat::Bmp},
        {".gif", "vnstkd", "vnstkd.gif", PictureFormat::Gif},
        {"asis", "vnmap.GIF", "vnmap.gif", PictureFormat::Gif},
        {"asis", "xyframe.tif", "xyframe.jpg", PictureFormat::Jpeg},
    };
    for (const auto& c : cases) {
        // Set on every pass because an "asis" save overwrites output_format with the extension it
        // picked.
        ws.output_format = c.format;
        savejpg(ws, patternPicture(5, 5), c.name);
        EXPECT_EQ(ws.last_saved_name, c.written) << c.name;
        EXPECT_EQ(sniffFormat(readBytes(folder.file(c.written))), c.content) << c.name;
    }
}

// Round trip through each save format: GIF gets a 40-colour picture that fits its palette, and
// JPEG gets a smooth gradient with a tolerance of 8 per channel.
TEST_F(SaveJpg, EveryFormatReadsBackThroughLoadimage)
{
    const Image many = patternPicture(17, 9);
    const Image few = fewColourPicture(17, 9, 40);
    Image smooth(17, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) smooth.setPixel(x, y, {std::uint8_t(60 + 4 * x), std::uint8_t(90 + 5 * y), 120});
    struct Case {
        const char* format;
        const Image& picture;
        int tolerance;
    } cases[] = {{".bmp", many, 0}, {".png", many, 0}, {".gif", few, 0}, {".jpg", smooth, 8}};
    for (const auto& c : cases) {
        ws.output_format = c.format;
        savejpg(ws, c.picture, "round.bmp");
        // The written name is read from last_saved_name because, except for .bmp, its extension
        // differs from "round.bmp".
        loadimage(ws, ws.last_saved_name);
        EXPECT_LE(maxDifference(ws.bmp_load, c.picture), c.tolerance) << c.format;
    }
}

// A missing folder gives a sentence that names the file and the folder, and last_saved_name stays
// empty.
TEST_F(SaveJpg, AMissingFolderIsReportedInASentence)
{
    ws.output_format = ".jpg";
    ws.current_folder = folder.path() + "no such folder/";
    EXPECT_EQ(messageOf([&] { savejpg(ws, patternPicture(4, 4), "vnstkd.jpg"); }),
              "vnstkd.jpg could not be written into " + ws.current_folder + ": the folder does not exist.");
    EXPECT_EQ(ws.last_saved_name, "");
}

TEST_F(SaveJpg, AFullDiskLeavesTheOldFileIntactAndNoTemporaryFile)
{
    // A file size limit stands in for a full disk: writing past it fails with EFBIG.
    const Bytes old = encodeBmp(patternPicture(4, 4));
    put("vnmean.bmp", old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so that going over the limit makes the write fail with an error instead
    // of ending the process.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 4096 bytes is far below a 200x200 24-bit BMP, which needs more than 120000 bytes, and above
    // the small old file.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ws.output_format = ".bmp";
    const std::string message = messageOf([&] { savejpg(ws, patternPicture(200, 200), "vnmean.bmp"); });
    // The limit and the handler are restored right after the call, before any later file is
    // written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    // rfind with position 0 checks only the prefix, since the reason for a full disk may vary.
    EXPECT_EQ(message.rfind("vnmean.bmp could not be written into ", 0), 0u) << message;
    EXPECT_EQ(readBytes(folder.file("vnmean.bmp")), old);
    // The listing holds only the old file, so no temporary file was left behind.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"vnmean.bmp"});
}

TEST_F(SaveJpg, AReadOnlyFolderOrFileLeavesTheOldFileIntact)
{
    // Write bits do not stop the superuser, so these cases cannot fail as expected.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    namespace fs = std::filesystem;
    const Bytes old = encodeBmp(patternPicture(4, 4));
    struct Case {
        std::string protect;
        const char* reason;
    } cases[] = {{folder.path(), "the folder is not writable (no permission)"},
                 {folder.file("vnmean.bmp"), "the existing file is write-protected"}};
    ws.output_format = ".bmp";
    for (const auto& c : cases) {
        put("vnmean.bmp", old);
        // Removes owner write from the folder in the first case and from the file in the second;
        // the permission is added back after the call so the next put and the folder teardown can
        // write.
        fs::permissions(c.protect, fs::perms::owner_write, fs::perm_options::remove);
        const std::string message = messageOf([&] { savejpg(ws, patternPicture(9, 9), "vnmean.bmp"); });
        fs::permissions(c.protect, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(message, "vnmean.bmp could not be written into " + folder.path() + ": " + c.reason + ".");
        EXPECT_EQ(readBytes(folder.file("vnmean.bmp")), old);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"vnmean.bmp"});
    }
}

// An existing file is overwritten with no prompt and no extra file.
TEST_F(SaveJpg, ReplacesAnExistingFileWithoutAsking)
{
    put("vnmean.png", Bytes{1, 2, 3});
    ws.output_format = ".png";
    savejpg(ws, patternPicture(3, 2), "vnmean.png");
    EXPECT_EQ(decodePictureFile(folder.file("vnmean.png")), patternPicture(3, 2));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"vnmean.png"});
}

// dateida calls the question only when the file exists, and it returns true only when the file
// exists and the answer is no.
TEST_F(Folder, DateidaAsksOnlyAboutExistingFiles)
{
    put("there.jpg", Bytes{1});
    int asked = 0;
    // answer builds a question callback that counts how often it is called and always gives the
    // same reply.
    auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    EXPECT_FALSE(dateida(folder.file("absent.jpg"), answer(false)));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(dateida(folder.file("there.jpg"), answer(true)));
    EXPECT_TRUE(dateida(folder.file("there.jpg"), answer(false)));
    EXPECT_EQ(asked, 2);
}

// generatedName joins, in order, the first field, the two-digit number and the original name part
// when the flag is set, the prefix, the suffix and the output format; with the flag unset both the
// number and the name part are left out.
TEST(GeneratedNames, PartsInTheirOrder)
{
    Workspace ws;
    ws.output_format = ".jpg";
    ws.original_name_part = originalNamePart("pcb_001.jpg");
    EXPECT_EQ(ws.original_name_part, "_pcb_001");
    EXPECT_EQ(generatedName(ws, {"", 3, true, "stkd_al1"}), "03vn_pcb_001stkd_al1.jpg");
    EXPECT_EQ(generatedName(ws, {"3E59U", 12, true, "stkd"}), "3E59U12vn_pcb_001stkd.jpg");
    EXPECT_EQ(generatedName(ws, {"", 0, false, "mean"}), "vnmean.jpg");
    // With file_prefix set to "zz", the zz takes the place where vn appeared.
    ws.file_prefix = "zz";
    ws.output_format = ".png";
    EXPECT_EQ(generatedName(ws, {"", 0, false, "RL_"}), "zzRL_.png");
    // Numbers below ten get a leading zero.
    EXPECT_EQ(batchFolderPart(9), "09");
    EXPECT_EQ(batchFolderPart(10), "10");
    EXPECT_EQ(withoutExtension("a.b.jpg"), "a.b");
    EXPECT_EQ(withoutSaveExtension("a.jpg.x.jpg"), "a.x.jpg");  // the first occurrence goes
}

// Raw camera extensions are accepted; webp, mpo, a name with no extension and "tif.raw", where tif
// is not the last extension, are rejected.
TEST(DecodedExtensions, ListedTypesOnly)
{
    for (const char* yes : {"a.bmp", "a.JPG", "a.jpeg", "s.jps", "a.png", "a.gif", "a.tif", "a.TIFF", "r.dng", "r.CR2", "r.nef"})
        EXPECT_TRUE(decodesByExtension(yes)) << yes;
    for (const char* no : {"a.mpo", "a.txt", "a", "tif.raw", "a.webp"}) EXPECT_FALSE(decodesByExtension(no)) << no;
}
