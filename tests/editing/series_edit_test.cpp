// One edit over the marked files: the same rectangle cropped from every frame, the refusals
// made before anything is written, files left out and named, and Stop between files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/io/image_decoder.h"
#include "editing/series_edit.h"
#include "support/pictures.h"

namespace fs = std::filesystem;
using namespace veltran;
using veltran::testing::filled;

namespace {

// Fixture for the series edits: each test gets its own empty temporary folder, a Workspace pointed
// at it with ".bmp" output, and load and probe hooks that serve frames from the in-memory map
// instead of decoding files, so only what the edit writes appears on disk.
class SeriesEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id plus test name keeps concurrent runs and separate tests from sharing one
        // folder.
        dir = fs::temp_directory_path() /
              ("veltran_series_edit_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes anything left by a run that ended before TearDown, so the
        // fs::is_empty checks start from an empty folder.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ws.current_folder = dir.string() + "/";
        ws.output_format = ".bmp";
        // A name missing from `frames` throws UnreadableFile with a reason; this is how a test
        // makes a file unreadable, as b.bmp is in the third test.
        hooks.load = [this](Workspace& w, const std::string& name) {
            const auto it = frames.find(name);
            if (it == frames.end()) throw UnreadableFile(name, "the file is damaged");
            w.bmp_load = it->second;
        };
        // Probe answers with the stored frame's size; the refusal cases depend on it to report a
        // size mismatch such as 41 × 30 against 40 × 30.
        hooks.probe = [this](Workspace&, const std::string& name) -> std::optional<FrameSize> {
            const auto it = frames.find(name);
            if (it == frames.end()) throw UnreadableFile(name, "the file is damaged");
            return FrameSize{it->second.width(), it->second.height()};
        };
    }
    void TearDown() override { fs::remove_all(dir); }

    // Blue is x + seed, green y and red seed, so a copied pixel can be traced to both its position
    // and its frame; the uint8_t casts wrap past 255.
    Image ramp(int w, int h, int seed)
    {
        Image img(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, {std::uint8_t(x + seed), std::uint8_t(y), std::uint8_t(seed)});
        return img;
    }
    bool written(const std::string& name) const { return fs::exists(dir / name); }

    fs::path dir;
    Workspace ws;
    SeriesEditHooks hooks;
    // Keyed by the bare file name, without the "[X] " or "[_] " mark that the list entries carry.
    std::map<std::string, Image> frames;
};

}  // namespace

TEST_F(SeriesEditTest, EveryMarkedFrameIsCroppedToTheSameRectangle)
{
    frames = {{"a.bmp", ramp(40, 30, 1)}, {"b.bmp", ramp(40, 30, 2)}, {"c.bmp", ramp(40, 30, 3)}};
    std::vector<std::string> list = {"[X] a.bmp", "[_] b.bmp", "[X] c.bmp"};
    std::vector<std::pair<int, std::string>> replaced;
    hooks.list_replace = [&](int i, const std::string& e) { replaced.push_back({i, e}); };
    // Only "[X]" entries are edited; Area{10, 5, 30, 25} gives a 20 × 20 crop, with the end corner
    // exclusive, as the pixel checks below show.
    const SeriesEditOutcome out = editmarked(ws, list, cropedit(selection::Area{10, 5, 30, 25}), hooks);
    EXPECT_EQ(out.saved, (std::vector<std::string>{"clip_a.bmp", "clip_c.bmp"}));
    EXPECT_EQ(list, (std::vector<std::string>{"[X] clip_a.bmp", "[_] b.bmp", "[X] clip_c.bmp"}));
    // b.bmp is unmarked, so list_replace runs once for each of the two saved copies.
    EXPECT_EQ(replaced.size(), 2u);
    const Image crop = decodePictureFile((dir / "clip_c.bmp").string());
    ASSERT_EQ(crop.width(), 20);
    ASSERT_EQ(crop.height(), 20);
    EXPECT_EQ(crop.pixel(0, 0), ramp(40, 30, 3).pixel(10, 5));
    EXPECT_EQ(crop.pixel(19, 19), ramp(40, 30, 3).pixel(29, 24));
    EXPECT_FALSE(written("clip_b.bmp"));
}

TEST_F(SeriesEditTest, RefusalsComeBeforeAnythingIsWritten)
{
    struct {
        std::map<std::string, Image> frames;
        std::vector<std::string> list;
        SeriesEdit edit;
        const char* message;
    } cases[] = {
        {{{"a.bmp", ramp(40, 30, 1)}, {"b.bmp", ramp(41, 30, 2)}}, {"[X] a.bmp", "[X] b.bmp"},
         cropedit({0, 0, 10, 10}), "b.bmp is 41 × 30 but the first frame is 40 × 30."},
        {{{"a.bmp", ramp(40, 30, 1)}}, {"[X] a.bmp"}, cropedit({30, 0, 45, 10}),
         "The rectangle from 30/0 to 45/10 does not fit into frames of 40 × 30."},
        {{{"a.bmp", ramp(40, 30, 1)}}, {"[X] a.bmp"}, frameedit(39, 50, {}, 0, 0),
         "Frames of 40 × 30 do not fit into a frame of 39 × 50."},
        // The copy of enha.bmp would be enhenha.bmp, a marked source.
        {{{"enha.bmp", ramp(40, 30, 1)}, {"enhenha.bmp", ramp(40, 30, 2)}}, {"[X] enha.bmp", "[X] enhenha.bmp"},
         baredit(1, 1, 5, 5, {}), "would be named enhenha.bmp, which is a marked file"},
    };
    // Each case replaces the frames; after every refusal the folder must still be empty, so the
    // checks run before the first write.
    for (auto& c : cases) {
        frames = c.frames;
        try {
            editmarked(ws, c.list, c.edit, hooks);
            // Reached only when editmarked returns without throwing.
            ADD_FAILURE() << c.message;
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fs::is_empty(dir)) << c.message;
    }
}

TEST_F(SeriesEditTest, UnreadableFilesAreLeftOutAndNamedAndStopEndsBetweenFiles)
{
    frames = {{"a.bmp", ramp(20, 10, 1)}, {"c.bmp", ramp(20, 10, 3)}};
    std::vector<std::string> list = {"[X] a.bmp", "[X] b.bmp", "[X] c.bmp"};
    // A 30 × 20 frame around 20 × 10 frames at offset 5, 5: pixel (0, 0) is the frame colour and
    // (5, 5) is the source's (0, 0).
    const SeriesEditOutcome out = editmarked(ws, list, frameedit(30, 20, {0, 0, 255}, 5, 5), hooks);
    EXPECT_EQ(out.saved, (std::vector<std::string>{"vna.bmp", "vnc.bmp"}));
    EXPECT_EQ(out.message(), "b.bmp (the file is damaged) could not be read and was left out.");
    // The unreadable entry keeps its name and its mark.
    EXPECT_EQ(list[1], "[X] b.bmp");
    const Image framed = decodePictureFile((dir / "vnc.bmp").string());
    EXPECT_EQ(framed.pixel(0, 0), (Image::Bgr{0, 0, 255}));
    EXPECT_EQ(framed.pixel(5, 5), ramp(20, 10, 3).pixel(0, 0));

    // Stop pressed while the first file is written: the run ends before the second.
    std::vector<std::string> again = {"[X] a.bmp", "[X] c.bmp"};
    // progress_step raises stop_requested while the first file is written; the stop takes effect
    // between files, so enha.bmp is saved and enhc.bmp is not.
    ws.host.progress_step = [this] { ws.stop_requested = true; };
    const SeriesEditOutcome stopped = editmarked(ws, again, textedit(1, 1, "x", {}, false), hooks);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.saved, (std::vector<std::string>{"enha.bmp"}));
    EXPECT_FALSE(written("enhc.bmp"));
}
