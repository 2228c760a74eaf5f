// Averaging, brightness, white balance and the corrections by the first frame: the byte rules
// on tiny pictures, then runs over lists with the refusals, unreadable frames and Stop.
#include <gtest/gtest.h>

#include "engine/averaging.h"
#include "engine/background.h"
#include "engine/brightness.h"
#include "stacking_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

Image flat(std::uint8_t b, std::uint8_t g, std::uint8_t r, int w = 6, int h = 5)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, {b, g, r});
    return img;
}

Image::Bgr at(const Image& img, int x = 0, int y = 0) { return img.pixel(x, y); }

bool same(Image::Bgr a, Image::Bgr b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

}  // namespace

TEST(SeriesCorrections, ByteRules)
{
    // Brightness shift: +10 raises, 245 and above end at 255; −20 stops at 0.
    Image row(5, 1);
    const std::uint8_t bytes[5] = {0, 100, 244, 245, 250};
    for (int x = 0; x < 5; ++x) row.setPixel(x, 0, {bytes[x], bytes[x], bytes[x]});
    Image up = row;
    shiftbrightness(up, 10);
    const std::uint8_t raised[5] = {10, 110, 254, 255, 255};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(up.pixel(x, 0).g, raised[x]) << x;
    Image down = row;
    shiftbrightness(down, -20);
    EXPECT_EQ(down.pixel(0, 0).g, 0);
    EXPECT_EQ(down.pixel(1, 0).g, 80);

    // White balance towards R 200, G 100, B 100: gains 57, 57, −140; the target turns 130/128/128.
    const WhiteBalanceGains k = whitebalancegains({100, 100, 200});
    EXPECT_EQ(k, (WhiteBalanceGains{57, 57, -140}));
    Image target = flat(100, 100, 200);
    whitebalance(target, k);
    EXPECT_TRUE(same(at(target), {128, 128, 130}));
    EXPECT_THROW(whitebalancegains({0, 0, 0}), UserError);
    EXPECT_THROW(whitebalancegains({1, 0, 1}), UserError);  // luma 0 as well

    // Add/subtract with factor −1: identical frames give black; with 0.5 half the first (even) is added.
    const Image first = flat(37, 200, 101);
    Image frame = first;
    applyreference(frame, correctionreference(first, CorrectionMode::AddSubtract, -256, {}), CorrectionMode::AddSubtract, -256);
    EXPECT_TRUE(same(at(frame), {0, 0, 0}));
    frame = flat(10, 200, 240);
    applyreference(frame, correctionreference(first, CorrectionMode::AddSubtract, 128, {}), CorrectionMode::AddSubtract, 128);
    EXPECT_TRUE(same(at(frame), {10 + 18, 255, 255}));  // 18, 100 and 50 added
    // A factor of 2 would need magnitudes beyond a byte: 200·2 stops at 255, sign bit cleared.
    EXPECT_EQ(at(correctionreference(first, CorrectionMode::AddSubtract, 512, {})).g, 254);

    // Background towards grey 128: a reference byte 140 becomes 13 (12 with the subtract bit),
    // so frames lose 13 there; 120 becomes 8 (add) and frames gain 8.
    const Image bg = flat(140, 120, 128);
    const Image ref = correctionreference(bg, CorrectionMode::Background, -256, {128, 128, 128});
    EXPECT_TRUE(same(at(ref), {13, 8, 1}));
    frame = flat(100, 100, 100);
    applyreference(frame, ref, CorrectionMode::Background, 256);
    EXPECT_TRUE(same(at(frame), {87, 108, 99}));
    frame = flat(100, 100, 100);
    applyreference(frame, ref, CorrectionMode::Background, 128);  // half the deviation: 13·128 div 256 = 6
    EXPECT_TRUE(same(at(frame), {94, 104, 100}));

    // Division: reference 0 leaves 255 at 255; reference 255 nearly blacks out; 128 halves.
    frame = flat(255, 255, 200);
    dividebyreference(frame, flat(0, 255, 128));
    EXPECT_TRUE(same(at(frame), {255, 0, 100}));

    // The factor field: round(256 × value), a non-number counts as 0.
    const std::pair<const char*, int> factors[] = {{"-1", -256}, {"0.5", 128}, {"abc", 0}, {"", 0}, {"2", 512}};
    for (auto [text, f] : factors) EXPECT_EQ(correctionfactor(text, false), f) << text;
    EXPECT_EQ(correctionfactor("-1,5", true), -384);
}

TEST(SeriesCorrections, MeasureAndProposedColourComeFromFixedSamples)
{
    // A flat picture of 150 measures 150·100/300 = 50; 180 measures 60.
    EXPECT_EQ(brightnessmeasure(flat(150, 150, 150, 40, 30)), 50);
    EXPECT_EQ(brightnessmeasure(flat(180, 180, 180, 40, 30)), 60);

    // Left third dark, rest of one colour: the median of the samples is that colour, the same
    // on every call; another seed samples elsewhere.
    Image picture = flat(30, 110, 90, 60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) picture.setPixel(x, y, {5, 5, 5});
    EXPECT_TRUE(same(searchbgcolour(picture), {30, 110, 90}));
    // A half-bright picture: the same samples give the same measure every time.
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 60; ++x) picture.setPixel(x, y, {250, 250, 250});
    const int m = brightnessmeasure(picture);
    EXPECT_EQ(brightnessmeasure(picture), m);
    SampleRandom a, b(7);
    int differ = 0;
    for (int i = 0; i < 20; ++i) differ += a.below(1000) != b.below(1000);
    EXPECT_GT(differ, 15);
    EXPECT_EQ(SampleRandom().below(1), 0);
    EXPECT_EQ(SampleRandom().below(0), 0);
}

TEST(SeriesCorrections, AverageSavesTheMeanAndStopsWithTheFramesSoFar)
{
    Workspace ws;
    ws.output_format = "asis";
    MemoryFiles mem;
    mem.files["a.jpg"] = flat(10, 10, 10);
    mem.files["b.jpg"] = flat(21, 21, 21);
    mem.files["c.jpg"] = flat(200, 200, 200);
    std::vector<std::string> list{"[X] a.jpg", "[X] b.jpg", "[_] c.jpg"};
    std::string caption;
    StackHooks hooks = mem.hooks();
    hooks.result_caption = [&](const std::string& c) { caption = c; };
    SeriesOutcome out = Averagemarked1Click(ws, list, hooks);
    EXPECT_EQ(out.saved, std::vector<std::string>{"vnmean.bmp"});
    EXPECT_TRUE(same(at(mem.written["vnmean.bmp"]), {15, 15, 15}));  // (10 + 0 + 21) div 2
    EXPECT_EQ(list.front(), "[_] vnmean.bmp");
    EXPECT_EQ(caption, "VELTRAN: R e s u l t  vnmean.bmp");
    EXPECT_EQ(ws.last_operation, 8);
    EXPECT_EQ(ws.progress_caption, "Averaging");

    // Stop after the first frame: the mean is that frame. An unreadable frame is left out and named.
    list = {"[X] a.jpg", "[X] gone.jpg", "[X] b.jpg", "[X] c.jpg"};
    ws.original_name_option = true;
    StackHooks stopping = mem.hooks();
    stopping.load = [&, load = stopping.load](Workspace& w, const std::string& name) {
        load(w, name);
        if (name == "b.jpg") w.stop_requested = true;
    };
    out = Averagemarked1Click(ws, list, stopping);
    EXPECT_TRUE(out.stopped);
    ASSERT_EQ(out.left_out.size(), 1u);
    EXPECT_EQ(out.left_out[0].name, "gone.jpg");
    EXPECT_EQ(out.saved, std::vector<std::string>{"vnmean_a.bmp"});
    EXPECT_TRUE(same(at(mem.written["vnmean_a.bmp"]), {15, 15, 15}));

    // A mean that would replace a marked file is refused before anything is read.
    ws.original_name_option = false;
    mem.files["vnmean.bmp"] = flat(1, 1, 1);
    list = {"[X] a.jpg", "[X] vnmean.bmp"};
    mem.loads.clear();
    EXPECT_THROW(Averagemarked1Click(ws, list, mem.hooks()), UserError);
    EXPECT_TRUE(mem.loads.empty());
}

TEST(SeriesCorrections, BrightnessBringsEveryFrameToTheMeansMeasure)
{
    Workspace ws;
    ws.output_format = "asis";
    MemoryFiles mem;
    mem.files["a.jpg"] = flat(150, 150, 150, 40, 30);     // measure 50
    mem.files["photo.jpeg"] = flat(210, 210, 210, 40, 30);  // measure 70; the mean 180 measures 60
    mem.files["c.jpg"] = flat(180, 180, 180, 40, 30);     // already at the target: written all the same
    std::vector<std::string> list{"[X] a.jpg", "[_] u.jpg", "[X] photo.jpeg", "[X] c.jpg"};
    const SeriesOutcome out = Autoadjustbrightness1Click(ws, list, mem.hooks());
    EXPECT_EQ(list, (std::vector<std::string>{"[X] bya.bmp", "[_] u.jpg", "[X] byphoto.bmp", "[X] byc.bmp"}));
    EXPECT_EQ(at(mem.written["bya.bmp"]).g, 160);
    EXPECT_EQ(at(mem.written["byphoto.bmp"]).g, 200);
    EXPECT_EQ(at(mem.written["byc.bmp"]).g, 180);
    EXPECT_EQ(ws.progress_caption, "Correcting brightness");
    EXPECT_EQ(mem.loads.size(), 3u);  // each frame read once, kept for the correction

    // Without room to keep them the frames are read again, with the same files.
    const auto written = mem.written;
    mem.loads.clear();
    list = {"[X] a.jpg", "[_] u.jpg", "[X] photo.jpeg", "[X] c.jpg"};
    Autoadjustbrightness1Click(ws, list, mem.hooks(), 0);
    EXPECT_EQ(mem.loads.size(), 6u);
    EXPECT_EQ(mem.written, written);

    // A frame of another size is refused before anything is written.
    mem.written.clear();
    mem.files["c.jpg"] = flat(180, 180, 180, 41, 30);
    list = {"[X] a.jpg", "[X] c.jpg"};
    try {
        Autoadjustbrightness1Click(ws, list, mem.hooks());
        FAIL() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "c.jpg is 41 × 30 but the first frame is 40 × 30.");
    }
    EXPECT_TRUE(mem.written.empty());
}

TEST(SeriesCorrections, PanelRunInEveryMode)
{
    MemoryFiles mem;
    mem.files["a.bmp"] = flat(37, 200, 101);
    mem.files["b.bmp"] = flat(37, 200, 101);
    mem.files["c.bmp"] = flat(100, 100, 200);
    const std::vector<std::string> series{"[_] top.bmp", "[X] a.bmp", "[X] b.bmp", "[X] c.bmp"};

    // Add/subtract: every frame after the first, results at the top in processing order.
    Workspace ws;
    ws.output_format = "asis";
    std::vector<std::string> list = series;
    SeriesOutcome out = BnGObgClick(ws, list, {}, mem.hooks());
    EXPECT_EQ(out.saved, (std::vector<std::string>{"vnb.bmp", "vnc.bmp"}));
    EXPECT_EQ(list, (std::vector<std::string>{"[_] vnb.bmp", "[_] vnc.bmp", "[_] top.bmp", "[X] a.bmp", "[X] b.bmp", "[X] c.bmp"}));
    EXPECT_TRUE(same(at(mem.written["vnb.bmp"]), {0, 0, 0}));
    EXPECT_EQ(ws.progress_caption, "Background correction");

    // White balance: the first frame too; a black target is refused before anything is written.
    list = series;
    mem.written.clear();
    CorrectionSettings balance{CorrectionMode::WhiteBalance, -256, {100, 100, 200}};
    out = BnGObgClick(ws, list, balance, mem.hooks());
    EXPECT_EQ(out.saved, (std::vector<std::string>{"vna.bmp", "vnb.bmp", "vnc.bmp"}));
    EXPECT_TRUE(same(at(mem.written["vnc.bmp"]), {128, 128, 130}));
    balance.target = {0, 0, 0};
    mem.written.clear();
    EXPECT_THROW(BnGObgClick(ws, list, balance, mem.hooks()), UserError);
    EXPECT_TRUE(mem.written.empty());

    // No prefix and the sources' own format: the results would replace the sources.
    ws.file_prefix.clear();
    list = series;
    try {
        BnGObgClick(ws, list, {}, mem.hooks());
        FAIL() << "no refusal";
    } catch (const UserError& e) {
        EXPECT_NE(std::string(e.what()).find("would replace a marked source file"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(mem.written.empty());
    EXPECT_EQ(list, series);

    // A frame whose header reads but whose picture does not ends the run, naming it; what was
    // written stays listed. Stop ends the run between frames.
    ws.file_prefix = "vn";
    StackHooks hooks = mem.hooks();
    hooks.load = [load = hooks.load](Workspace& w, const std::string& name) {
        if (name == "c.bmp") throw UserError("c.bmp cannot be read: the data ends early.");
        load(w, name);
    };
    try {
        BnGObgClick(ws, list, {}, hooks);
        FAIL() << "no message";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "c.bmp cannot be read: the data ends early. The files written before it stay in the list.");
    }
    EXPECT_EQ(list.front(), "[_] vnb.bmp");
    list = series;
    mem.written.clear();
    hooks = mem.hooks();
    hooks.save = [save = hooks.save](Workspace& w, const Image& img, const std::string& name) {
        save(w, img, name);
        w.stop_requested = true;
    };
    out = BnGObgClick(ws, list, {}, hooks);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.saved, std::vector<std::string>{"vnb.bmp"});
}

TEST(SeriesCorrections, DivisionPutsEachResultOnTop)
{
    Workspace ws;
    ws.output_format = "asis";
    MemoryFiles mem;
    mem.files["ref.png"] = flat(0, 128, 255);
    mem.files["b.png"] = flat(255, 200, 255);
    mem.files["c.png"] = flat(255, 100, 255);
    std::vector<std::string> list{"[X] ref.png", "[X] b.png", "[X] c.png"};
    const SeriesOutcome out = Divideby1stimage1Click(ws, list, mem.hooks());
    EXPECT_EQ(out.saved, (std::vector<std::string>{"divb.png", "divc.png"}));
    EXPECT_EQ(list, (std::vector<std::string>{"[_] divc.png", "[_] divb.png", "[X] ref.png", "[X] b.png", "[X] c.png"}));
    EXPECT_TRUE(same(at(mem.written["divb.png"]), {255, 100, 0}));
    EXPECT_EQ(ws.loaded_file_name, "divc.png");  // the last result, read back for the image window
    EXPECT_EQ(ws.progress_caption, "Dividing");
}
