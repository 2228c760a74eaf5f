// The camera data of the first frame in the files the headless programs write: stacks,
// colour stacks and means carry it, copies made frame by frame (enhanced, aligned, brightness,
// intermediate, cropped) their own frame's, --strip-metadata leaves it out, and a
// source whose EXIF block is damaged still gives its results, with one note on stderr.
#include <gtest/gtest.h>

#include <string>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "cli/cli_support.h"
#include "engine/sample_series.h"
#include "support/camera_files.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

class CarriedByTheProgram : public CliTest {
protected:
    // Three frames of the sample series; the first carries the camera's data and profile, the
    // others another camera's, so a result shows which frame it took its data from.
    std::string cameraSeries(bool damagedFirst = false)
    {
        SampleSeriesSettings s;
        s.width = 48;
        s.height = 40;
        s.frames = 3;
        const SampleScene scene = rendersamplescene(s);
        std::string files;
        for (int i = 0; i < 3; ++i) {
            const Bytes icc = testIccProfile();
            Bytes jpeg = encodeJpeg(sampleframe(scene, i), JpegSettings{90, i == 0 ? ByteView(icc) : ByteView()});
            if (i == 0 && damagedFirst) {
                const std::uint8_t app1[] = {0xFF, 0xE1, 0x00, 0x16, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                             0xFF, 0x7F, 0x0F, 0x01, 0x02, 0x00};
                jpeg.insert(jpeg.begin() + 2, std::begin(app1), std::end(app1));
            } else {
                jpeg = withCameraData(jpeg, {});
            }
            writeFileAtomically(path(sampleframename(i)), jpeg);
            files += " '" + path(sampleframename(i)) + "'";
        }
        return files;
    }
};

}  // namespace

TEST_F(CarriedByTheProgram, EveryKindOfResultCarriesTheFirstFramesData)
{
    struct {
        const char* what;
        bool batch;
        const char* args;
        const char* result;
    } cases[] = {
        {"stack", false, "--format jpg", "vnstkd_sup1.jpg"},
        {"colour stack", false, "--method colour --target 200,200,200 --format png", "vncol_r200_g200_b200.png"},
        {"mean", false, "--method average --format jpg", "vnmean.jpg"},
        {"enhanced copy", true, "enhance --gamma 1.2 --format jpg", "enhsample_01.jpg"},
        {"aligned copy", false, "--align-only --format jpg", "xysample_01.jpg"},
        {"brightness copy", true, "brightness --format jpg", "bysample_01.jpg"},
        {"intermediate frame", true, "intermediate --format jpg", "sample_01i.jpg"},
    };
    const std::string files = cameraSeries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult r = c.batch ? batch(std::string(c.args) + files) : run(std::string("--quiet ") + c.args + files);
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_NE(r.out.find(path(c.result)), std::string::npos) << r.out;
        const CarriedData d = readCarried(path(c.result));
        EXPECT_EQ(d["Exif.Image.Make"], kCameraMake);
        EXPECT_EQ(d["Exif.Photo.DateTimeOriginal"], kShotDate);
        EXPECT_EQ(d["Exif.Photo.PixelXDimension"], "48");
        EXPECT_EQ(d.icc, testIccProfile());
        EXPECT_EQ(r.err.find("camera data"), std::string::npos) << r.err;
    }
    // Copies made frame by frame carry their own frame's data: only the first has a profile.
    EXPECT_EQ(readCarried(path("xysample_02.jpg"))["Exif.Image.Make"], kCameraMake);
    EXPECT_TRUE(readCarried(path("xysample_02.jpg")).icc.empty());
    ASSERT_EQ(batch("crop 0,0,20,10 --format jpg" + files).code, 0);
    EXPECT_EQ(readCarried(path("clip_sample_01.jpg"))["Exif.Photo.PixelXDimension"], "20");
    EXPECT_EQ(readCarried(path("clip_sample_01.jpg")).icc, testIccProfile());
    for (const char* copy : {"enhsample_02.jpg", "bysample_02.jpg", "sample_02i.jpg", "clip_sample_02.jpg"}) {
        EXPECT_EQ(readCarried(path(copy))["Exif.Image.Make"], kCameraMake) << copy;
        EXPECT_TRUE(readCarried(path(copy)).icc.empty()) << copy;
    }
}

TEST_F(CarriedByTheProgram, StripMetadataAndADamagedSource)
{
    std::string files = cameraSeries();
    CliResult r = run("--quiet --strip-metadata --format jpg" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    CarriedData d = readCarried(path("vnstkd_sup1.jpg"));
    EXPECT_TRUE(d.fields.empty());
    EXPECT_TRUE(d.icc.empty());
    r = batch("enhance --strip-metadata --gamma 1.2 --format jpg" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(readCarried(path("enhsample_01.jpg")).fields.empty());

    files = cameraSeries(true);
    r = run("--quiet --format jpg --depthmap" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(readCarried(path("vnstkd_sup1.jpg")).fields.empty());
    EXPECT_TRUE(readCarried(path("vnmap_sup1.jpg")).fields.empty());
    const std::string note = "veltran-stack: The camera data of sample_01.jpg cannot be read (";
    EXPECT_EQ(r.err.rfind(note, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find(note, 1), std::string::npos) << r.err;  // said once for both files

    // Frame by frame: the damaged frame's copy goes without, the others keep theirs, one note.
    r = batch("enhance --gamma 1.2 --format jpg" + files);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(readCarried(path("enhsample_01.jpg")).fields.empty());
    EXPECT_EQ(readCarried(path("enhsample_02.jpg"))["Exif.Image.Make"], kCameraMake);
    const std::string batchNote = "veltran-batch: The camera data of sample_01.jpg cannot be read (";
    EXPECT_NE(r.err.find(batchNote), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("cannot be read", r.err.find(batchNote) + batchNote.size()), std::string::npos) << r.err;
}
