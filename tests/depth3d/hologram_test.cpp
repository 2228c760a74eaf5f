// Relief shading and hologram stacking: the relief's parts at their extreme settings, the
// contrast of a flat area, the levels a hologram visits in both directions with their layer
// files, and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "app/io/image_decoder.h"
#include "depth3d/hologram.h"
#include "depth3d/relief.h"
#include "depth3d/view3d.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;
namespace fs = std::filesystem;

namespace {

// Every byte of each row comes from the generator, including any bytes past the last pixel, so
// equal seeds always give byte-equal pictures and the tests can build the same frame twice.
Image noisy(int w, int h, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < img.rowBytes(); ++i) img.row(y)[i] = std::uint8_t(rng());
    return img;
}

}  // namespace

TEST(Relief, DotsOverlayAndTheGreyOfTheDepthMap)
{
    // The green channel rises by 8 per column (0 at x = 0 to 232 at x = 29), so the depth map is a
    // ramp rising to the right that still fits in a byte.
    Image depth(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) depth.setPixel(x, y, {0, std::uint8_t(x * 8), 0});
    const Image result = noisy(30, 20, 1);

    // No dots and no structure: the depth map's green as grey, its dark half stretched.
    ReliefSettings none{0, 80, 0};
    // One ReliefRandom serves both runs below; nothing here depends on its sequence, because
    // density 0 gives no dots and density 100 gives a dot to every pixel in the band.
    ReliefRandom random;
    Image plain = result;
    relief(plain, depth, none, random);
    Image expected(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) expected.setPixel(x, y, {std::uint8_t(x * 8), std::uint8_t(x * 8), std::uint8_t(x * 8)});
    tonestretch(expected, expected, 50, 2);
    EXPECT_EQ(plain, expected);

    // Every pixel inside gets a dot: on this slope rising to the right the shadow lightens.
    Image dotted = result;
    // On this ramp the diagonal slope is 8·((x−1)+(x−3)−(x+1)−(x+3)) = −64, so at intensity 100
    // each value becomes its grey plus 64. Only the band of rows 3..16 and columns 3..26 is
    // dotted: 14 × 24 pixels.
    relief(dotted, depth, ReliefSettings{100, 100, 0}, random);
    int changed = 0;
    for (int y = 3; y <= 16; ++y)
        for (int x = 3; x <= 26; ++x) changed += dotted.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(changed, 14 * 24);
    EXPECT_EQ(dotted.pixel(2, 10), expected.pixel(2, 10));

    // Structure 100 %: the result's grey, except row 0 and the last two bytes of each row.
    Image a = filled(30, 20, {10, 10, 10});
    // A factor of 0.95 lies within 0.1 of 1, so blendgrey returns at once and the picture keeps
    // its 10s.
    blendgrey(a, filled(30, 20, {50, 50, 50}), 0.95L);  // within 0.1 of 1: unchanged
    EXPECT_EQ(a, filled(30, 20, {10, 10, 10}));
    blendgrey(a, filled(30, 20, {50, 50, 50}), 0.0L);
    EXPECT_EQ(a.pixel(5, 0), (Image::Bgr{10, 10, 10}));
    EXPECT_EQ(a.pixel(5, 1), (Image::Bgr{50, 50, 50}));
    // A row of 30 pixels holds 90 bytes. Bytes 88 and 89 are pixel 29's green and red and keep 10,
    // while its blue, byte 87, takes the 50.
    EXPECT_EQ(a.pixel(29, 1), (Image::Bgr{50, 10, 10}));
}

TEST(Relief, FollowsItsStepsOneAfterTheOther)
{
    // The steps as a user would do them by hand, each over the whole picture: the depth map's
    // green as grey, the result's grey blended in, the shadow dots, the dark half stretched.
    const auto literal = [](Image image, const Image& depthmap, const ReliefSettings& s, ReliefRandom& random) {
        // The lambda takes its picture by value, so each call starts from the untouched result.
        const int w = image.width(), h = image.height();
        Image grey = image;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Image::Bgr p = image.pixel(x, y);
                // Integer grey with weights of 11, 59 and 30 per cent, rounded by the +50. For
                // example {100, 200, 50} gives (1100 + 11800 + 1500 + 50) / 100 = 144.
                const auto g = std::uint8_t((11 * p.b + 59 * p.g + 30 * p.r + 50) / 100);
                grey.setPixel(x, y, {g, g, g});
                const std::uint8_t d = depthmap.pixel(x, y).g;
                // The picture is replaced by the depth map's green at once, so the result's grey
                // enters only through blendgrey.
                image.setPixel(x, y, {d, d, d});
            }
        // Overlay 0 skips the blend entirely. Overlay 100 gives a factor of 0, so the grey of the
        // result replaces the depth grey.
        if (s.overlay > 0) blendgrey(image, grey, (100 - static_cast<long double>(s.overlay)) / 100);
        const long double a = static_cast<long double>(s.intensity) / 100;
        // Starting three pixels in keeps the ±3 diagonal neighbours used for the slope inside the
        // picture.
        for (int y = 3; y <= h - 4; ++y)
            for (int x = 3; x <= w - 4; ++x) {
                // percent() is drawn for every pixel in the band, dotted or not. Both runs
                // therefore consume the same sequence, which needs a fresh ReliefRandom for each
                // of them.
                const bool dot = random.percent() >= 100 - s.density;
                const int slope = depthmap.pixel(x - 1, y - 1).g + depthmap.pixel(x - 3, y - 3).g -
                                  depthmap.pixel(x + 1, y + 1).g - depthmap.pixel(x + 3, y + 3).g;
                // Blue stands for the grey here because all three channels are equal. A negative
                // slope lightens the pixel, and the result is clamped to 0..255.
                const int v = std::clamp(image.pixel(x, y).b - int(std::nearbyint(a * slope)), 0, 255);
                if (dot) image.setPixel(x, y, {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
            }
        tonestretch(image, image, 50, 2);
        return image;
    };
    const Image result = noisy(37, 23, 5), depthmap = noisy(37, 23, 6);
    // The cases are given as {density, intensity, overlay}. They include intensity 250 (a factor
    // of 2.5, which drives many values to the clamp) and overlay 100.
    const ReliefSettings cases[] = {{70, 80, 40}, {0, 80, 0}, {100, 250, 100}, {50, 30, 5}, {30, 100, 75}};
    for (const auto& s : cases) {
        // Both generators start from the same default state, so the fast and the literal run see
        // the same dots.
        ReliefRandom fastRandom, literalRandom;
        Image fast = result;
        relief(fast, depthmap, s, fastRandom);
        EXPECT_EQ(fast, literal(result, depthmap, s, literalRandom))
            << int(s.density) << " " << int(s.intensity) << " " << int(s.overlay);
    }
}

TEST(Hologram, ContrastOfAFlatAreaAndLayerNames)
{
    const Image flat = filled(20, 20, {0, 0, 0});
    Image plane(20, 20, PixelFormat::Grey8);
    plane.fillBytes(90);
    // With every byte at 90 the plane has no contrast.
    const SqrtTable roots = buildSqrtTable();
    EXPECT_EQ(holocontrast(plane, 10, 10, 2, roots), 0);  // round(√0.1)
    // Level numbers are zero-padded to three digits.
    EXPECT_EQ(layername(7), "layer_007.bmp");
    EXPECT_EQ(layername(42), "layer_042.bmp");
    EXPECT_EQ(layername(123), "layer_123.bmp");
    Image mask;
    holomask(flat, HologramSettings{}, roots, mask);
    EXPECT_EQ(mask.width(), 20);
    // The mask keeps the frame's width but is a single grey channel, whatever the frame's format.
    EXPECT_TRUE(mask.isGrey());
}

namespace {

class HologramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The per-process id and a counter that only grows give every test its own folder.
        static int counter = 0;
        folder_ = fs::temp_directory_path() / ("veltran-holo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder_);
        ws.current_folder = folder_.string() + "/";
        ws.output_format = ".bmp";
        // Frames are served from the map. A name that is missing throws UnreadableFile with "the
        // file is truncated", and RefusalsAndLeftOutFiles expects that text in its message.
        hooks.read_frame = [this](const std::string& name, Image&&, const RowDone&) {
            const auto it = frames.find(name);
            if (it == frames.end()) throw UnreadableFile(name, "the file is truncated");
            return it->second;
        };
        set.hologram = true;
        set.stereo = false;
        set.export_layers = true;
    }
    void TearDown() override { fs::remove_all(folder_); }

    void series(int n, int w = 48, int h = 40)
    {
        list.clear();
        for (int i = 0; i < n; ++i) {
            const std::string name = "f" + std::to_string(i) + ".jpg";
            frames[name] = noisy(w, h, std::uint32_t(10 + i));
            list.push_back("[X] " + name);
        }
        // The marked count is set to the number of "[X]" entries, so it matches the list.
        ws.marked_count = std::uint16_t(n);
    }
    std::vector<std::string> layersOnDisk() const
    {
        std::vector<std::string> out;
        // rfind with position 0 works as a prefix test, so only names beginning "layer_" are
        // counted.
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.path().filename().string().rfind("layer_", 0) == 0) out.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path folder_;
    Workspace ws;
    View3DSettings set;
    View3DHooks hooks;
    std::map<std::string, Image> frames;
    std::vector<std::string> list;
};

}  // namespace

TEST_F(HologramRun, BothDirectionsVisitEveryLevelOnceWithoutAStack)
{
    series(2);
    set.x = "180";  // seen from behind: forward through the list
    View3DOutcome out = BnGo3DClick(ws, set, list, hooks);
    ASSERT_TRUE(out.ran);
    EXPECT_EQ(out.layers, (std::vector<std::string>{"layer_000.bmp", "layer_001.bmp"}));
    ASSERT_EQ(out.saved.size(), 1u);
    EXPECT_EQ(out.saved[0].rfind("vnholo_zax40_vie3_rad2_min10_x180_y0_z0", 0), 0u);

    // The folder is emptied so that only the second run's layer files are counted.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    series(12);
    set.x = "0";  // from the front: backward, and level 0 is projected too
    out = BnGo3DClick(ws, set, list, hooks);
    std::vector<std::string> want;
    // Seen from the front the levels are visited from the last frame down to frame 0, so the
    // expected order descends.
    for (int i = 11; i >= 0; --i) want.push_back(layername(i));
    EXPECT_EQ(out.layers, want);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(layersOnDisk(), want);
    // An exported layer decodes at the frames' width.
    const Image layer = decodePictureFile(ws.current_folder + "layer_005.bmp");
    EXPECT_EQ(layer.width(), 48);
}

TEST_F(HologramRun, RefusalsAndLeftOutFiles)
{
    series(1);
    // A single marked frame yields a message rather than an exception.
    EXPECT_EQ(BnGo3DClick(ws, set, list, hooks).message, kMissingMarked);

    series(3);
    // One frame is made two pixels wider than the others.
    frames["f1.jpg"] = noisy(50, 40, 3);
    EXPECT_THROW(
        {
            try {
                BnGo3DClick(ws, set, list, hooks);
            } catch (const UserError& e) {
                EXPECT_STREQ(e.what(), "f1.jpg is 50 × 40 but the first frame is 48 × 40.");
                // The exception is rethrown so that EXPECT_THROW also sees it.
                throw;
            }
        },
        UserError);
    // The size mismatch leaves no layer file in the folder.
    EXPECT_TRUE(layersOnDisk().empty());

    series(3);
    frames.erase("f2.jpg");
    set.filter_radius = "0";  // counts as 1
    const View3DOutcome out = BnGo3DClick(ws, set, list, hooks);
    // The unreadable frame is only left out; the two readable ones still give two layers.
    ASSERT_EQ(out.left_out.size(), 1u);
    EXPECT_EQ(out.left_out[0].name, "f2.jpg");
    EXPECT_EQ(out.leftOutMessage(), "f2.jpg (the file is truncated) could not be read and was left out of the hologram.");
    EXPECT_EQ(out.layers.size(), 2u);
}

namespace {

// A literal reading of the hologram's rules, pixel by pixel and point by point, with the
// projection's own 80-bit formulas: what the fast run must give byte for byte.
Image literalmask(const Image& frame, const HologramSettings& s, const SqrtTable& roots)
{
    const int w = frame.width(), h = frame.height();
    Image mask(w, h, PixelFormat::Grey8);
    // Colour mode scores each inner pixel by its distance from the target over its 3×3 block, with
    // the centre's red weighted 8. The largest possible d is 9·2·255 + 16·255 = 8670, which gives
    // 255 − (8670 + 24) / 48 = 74, so the byte never underflows.
    if (s.colour_mode) {
        const Image::Bgr t = s.target;
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x) {
                int d = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const Image::Bgr p = frame.pixel(x + dx, y + dy);
                        d += std::abs(p.b - t.b) + std::abs(p.g - t.g) + (dx == 0 && dy == 0 ? 8 : 1) * std::abs(p.r - t.r);
                    }
                mask.row(y)[x] = std::uint8_t(255 - (d + 24) / 48);
            }
    } else {
        // A radius below 1 counts as 1. For r = 2 the weights are c3 = round(18/2 + 2) = 11 and c5
        // = 2/2 + 15 = 16; for r = 1, c3 = 20.
        const int r = std::max(1, s.filter_radius);
        const int c3 = int(std::nearbyint(18.0L / r + 2)), c5 = r / 2 + 15;
        Image grey(w, h, PixelFormat::Grey8), S(w, h, PixelFormat::Grey8), C(w, h, PixelFormat::Grey8);
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 0; x < w; ++x) {
                const Image::Bgr p = frame.pixel(x, y);
                // The weights 28 + 150 + 77 sum to 255, so white gives 65025 >> 8 = 254. Only rows
                // 1..h−2 are converted, the rows the smoothing reads.
                grey.row(y)[x] = std::uint8_t((28 * p.b + 150 * p.g + 77 * p.r) >> 8);
            }
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x) {
                int ring = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) ring += dx == 0 && dy == 0 ? 0 : grey.grey(x + dx, y + dy);
                // The centre is weighted c3 against the eight neighbours and the sum is divided by
                // c3 + 8, so a flat area stays flat. For example all 90 with c3 = 11 gives (720 +
                // 990) / 19 = 90.
                S.row(y)[x] = std::uint8_t((ring + c3 * grey.grey(x, y)) / (c3 + 8));
            }
        // Contrast is taken only where the pixel lies at least 2r from every edge.
        for (int y = 2 * r; y <= h - 2 * r - 1; ++y)
            for (int x = 2 * r; x <= w - 2 * r - 1; ++x) C.row(y)[x] = std::uint8_t(holocontrast(S, x, y, r, roots));
        // The 5×5 kernel samples points r pixels apart. Its non-zero weights outside the centre
        // sum to 8 + 12 + 16 + 24 = 60, so dividing by c5 + 60 keeps a flat contrast plane at its
        // value.
        const int weights[5][5] = {{2, 0, 3, 0, 2}, {0, 4, 6, 4, 0}, {3, 6, c5, 6, 3}, {0, 4, 6, 4, 0}, {2, 0, 3, 0, 2}};
        for (int y = 2 * r; y <= h - 2 * r - 1; ++y)
            for (int x = 2 * r; x <= w - 2 * r - 1; ++x) {
                int sum = 0;
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i) {
                        const int px = x + (i - 2) * r, py = y + (j - 2) * r;
                        if (weights[j][i] && px >= 0 && px < w && py >= 0 && py < h) sum += weights[j][i] * C.grey(px, py);
                    }
                mask.row(y)[x] = std::uint8_t(sum / (c5 + 60));
            }
    }
    // The pixel primitives' despeckling, on a colour picture holding the mask in its blue.
    Image colour(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) colour.setPixel(x, y, {mask.grey(x, y), 0, 0});
    despeckle(colour, colour, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) mask.row(y)[x] = colour.pixel(x, y).b;
    return mask;
}

void literalhologram(const ViewGeometry& g, const Image& background, const HologramSettings& s,
                     const SqrtTable& roots, int levels, const std::vector<Image>& frames, Image& right, Image& left)
{
    const int W = right.width(), H = right.height(), n = int(frames.size());
    const auto put = [&](Image::Bgr c, const ProjectedPoint& p) {
        // A point is drawn only when its height lies strictly between 2 and H − 2. Its row is H −
        // h, so greater heights land nearer the top.
        if (!(2 < p.h && p.h < H - 2)) return;
        if (2 < p.x_right && p.x_right < W - 6) right.setPixel(int(p.x_right), int(H - p.h), c);
        if (g.set.stereo && 2 < p.x_left && p.x_left < W - 6) left.setPixel(int(p.x_left), int(H - p.h), c);
    };
    // A level f of levels is spread over the z length and centred on zero. For example f = 2.5 of
    // 5 levels with a z length of 40 gives 20 − 20 = 0.
    const auto depth = [&](long double f) { return std::nearbyint(f / levels * g.zlen - static_cast<long double>(g.zlen) / 2); };
    if (s.mean)
        for (int y = 1; y <= H - 1; ++y)
            for (int x = 2; x <= W - 2; ++x) put(background.pixel(x, y), g.project(x, y, depth(n / 2)));
    // The sign of cos_x · cos_r chooses the direction: the fixture's x = 0 runs backward and x =
    // 180 runs forward.
    const bool backwards = g.cos_x * g.cos_r > 0;
    const int r = std::max(1, s.filter_radius);
    // In colour mode the threshold is the low byte of the tolerance's complement (90 gives 165);
    // otherwise it is 9 · min_contrast truncated to eight bits (4 gives 36).
    const int t = s.colour_mode ? (~s.tolerance & 0xFF) : ((9 * s.min_contrast) & 0xFF);
    // This all-zero mask stands in for the neighbour beyond the first and the last frame visited.
    const Image blackMask(W, H, PixelFormat::Grey8);
    // The sum covers the 3×3 block with the centre counted twice.
    const auto block = [](const Image& m, int x, int y) {
        int sum = m.grey(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) sum += m.grey(x + dx, y + dy);
        return sum;
    };
    for (int k = 0; k < n; ++k) {
        const int level = backwards ? n - 1 - k : k;
        const Image& cur = frames[std::size_t(level)];
        // Previous and next follow the visiting order, and the background stands in beyond either
        // end.
        const Image& prev = k == 0 ? background : frames[std::size_t(backwards ? level + 1 : level - 1)];
        const Image& next = k == n - 1 ? background : frames[std::size_t(backwards ? level - 1 : level + 1)];
        const Image curMask = literalmask(cur, s, roots);
        const Image prevMask = k == 0 ? blackMask : literalmask(prev, s, roots);
        const Image nextMask = k == n - 1 ? blackMask : literalmask(next, s, roots);
        for (int y = 3 * r; y < H - 3 * r; ++y)
            for (int x = 9 * r; x < W - 9 * r; ++x) {
                const int X = block(curMask, x, y);
                // A point needs a block sum of at least 3t, no less than the previous frame's and
                // strictly more than the next frame's. When two neighbouring frames tie, only the
                // later one in visiting order draws the pixel.
                if (X < 3 * t || X < block(prevMask, x, y) || X <= block(nextMask, x, y)) continue;
                const Image::Bgr a = prev.pixel(x, y), b = cur.pixel(x, y), c = next.pixel(x, y);
                // The colour is weighted 1:4:1 across the three frames, with +3 for rounding. For
                // example 10, 20, 40 gives (10 + 80 + 40 + 3) / 6 = 22.
                const Image::Bgr colour{std::uint8_t((a.b + 4 * b.b + c.b + 3) / 6), std::uint8_t((a.g + 4 * b.g + c.g + 3) / 6),
                                        std::uint8_t((a.r + 4 * b.r + c.r + 3) / 6)};
                // Ten sub-depths from +0.5 down to −0.4 in steps of 0.1 fill the gap between
                // neighbouring levels, so a pixel's points reach from one level to the next.
                for (long double d : {0.5L, 0.4L, 0.3L, 0.2L, 0.1L, 0.0L, -0.1L, -0.2L, -0.3L, -0.4L})
                    put(colour, g.project(x, y, depth(level + d)));
            }
    }
    for (Image* view : {&right, &left}) {
        // Without stereo the left view is never drawn and is left untouched.
        if (view == &left && !g.set.stereo) continue;
        sharpen(*view, *view, 2, 50);
        tonestretch(*view, *view, 15, 1);
        tonestretch(*view, *view, 30, 2);
    }
}

// Frames with sharp noisy patches that wander from frame to frame over a smooth ramp.
Image patchy(int w, int h, int seed)
{
    std::mt19937 rng{std::uint32_t(seed)};
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sharp cells are 9 × 7 blocks chosen by their cell index plus the seed modulo 3, so
            // each seed moves the noise to other cells. Elsewhere each channel is a ramp of base +
            // x + 2y modulo 256.
            const bool sharp = (x / 9 + y / 7 + seed) % 3 == 0;
            const auto v = [&](int base) { return std::uint8_t(sharp ? rng() % 256 : (base + x + 2 * y) % 256); };
            img.setPixel(x, y, {v(40), v(90), v(160)});
        }
    return img;
}

}  // namespace

TEST(Hologram, GivesTheLiteralRulesBytesForEveryGeometry)
{
    const SqrtTable roots = buildSqrtTable();
    const int W = 96, H = 72;
    std::vector<Image> frames;
    for (int i = 0; i < 5; ++i) frames.push_back(patchy(W, H, i));
    const Image background = patchy(W, H, 7);
    struct Case {
        const char* what;
        long double x, z, right, left, perspective;
        int zaxis, radius, levels;
        bool stereo, colour;
    } cases[] = {
        {"the dialog's defaults", 0, 0, 1.5L, -1.5L, 0, 40, 2, 5, true, false},
        {"turned about both axes", 25, 10, 2, -2, 0, 60, 1, 5, true, false},
        {"with perspective", 10, 0, 1.5L, -1.5L, 0.5L, 40, 2, 5, true, false},
        {"a deep z axis: a pixel's points over several columns", 0, 0, 4, -4, 0, 900, 2, 5, true, false},
        {"wide views: its points more than a column apart", 0, 0, 20, -20, 0, 300, 1, 3, true, false},
        {"from behind", 180, 0, 3, -3, 0, 300, 1, 3, true, false},
        {"mono, colour target", 5, 3, 4, -4, 0, 900, 3, 5, false, true},
    };
    for (const Case& c : cases) {
        ProjectionSettings ps;
        ps.x_angle = c.x;
        ps.z_angle = c.z;
        ps.view_right = c.right;
        ps.view_left = c.left;
        ps.perspective = c.perspective;
        ps.zaxis_percent = c.zaxis;
        ps.stereo = c.stereo;
        // The geometry is built from the settings and the picture size, and both runs share it.
        const ViewGeometry g(ps, W, H);
        HologramSettings s;
        s.filter_radius = c.radius;
        s.min_contrast = 4;
        s.colour_mode = c.colour;
        s.target = {60, 120, 200};
        s.tolerance = 90;
        HologramSource source;
        for (int i = 0; i < 5; ++i) source.names.push_back("f" + std::to_string(i));
        // Every other frame tells of its rows as a decoder does; the others leave the grey
        // plane to the mask, which must not take the one left from the frame before.
        source.read = [&frames](const std::string& name, Image&&, const RowDone& rowDone) {
            // The frame's index is the digit after "f" in the names "f0" to "f4".
            const std::size_t i = std::size_t(name[1] - '0');
            if (rowDone && i % 2 == 0)
                for (int y = 0; y < frames[i].height(); ++y) rowDone(frames[i], y);
            return frames[i];
        };
        // All four views start as the same background, so any byte difference comes from the
        // drawing.
        Image right = background, left = background, wantRight = background, wantLeft = background;
        hologram(g, background, s, roots, c.levels, source, right, left);
        literalhologram(g, background, s, roots, c.levels, frames, wantRight, wantLeft);
        EXPECT_TRUE(right == wantRight) << c.what;
        if (c.stereo) {
            EXPECT_TRUE(left == wantLeft) << c.what;
        }
        // This check makes sure each geometry draws at least one point, so the equality above is
        // not trivially met.
        EXPECT_FALSE(right == background) << c.what;
    }
}

TEST(Hologram, MasksFollowTheLiteralRules)
{
    // Radii up to one whose sums outgrow sixteen bits (366 and more), and the colour mode.
    const SqrtTable roots = buildSqrtTable();
    struct Case {
        int radius, size;
        bool colour;
    } cases[] = {{1, 40, false}, {2, 64, false}, {5, 80, false}, {9, 36, false}, {366, 1600, false}, {2, 50, true}};
    for (const Case& c : cases) {
        HologramSettings s;
        s.filter_radius = c.radius;
        s.colour_mode = c.colour;
        s.target = {60, 120, 200};
        // The width is three more than the height, so rows and columns cannot be swapped
        // unnoticed.
        const Image frame = patchy(c.size + 3, c.size, c.radius);
        Image mask;
        holomask(frame, s, roots, mask);
        EXPECT_TRUE(mask == literalmask(frame, s, roots)) << "radius " << c.radius << (c.colour ? " colour" : "");
    }
}

TEST(Hologram, ContrastFromTheSumOfSquaresForEverySum)
{
    // The single-precision route against the double-precision rule for every sum the twelve
    // squares can make.
    const SqrtTable roots = buildSqrtTable();
    int wrong = 0, first = -1;
    for (int sum = 0; sum <= 3901500; ++sum) {
        const double v = std::sqrt(double(sum) + 0.1);
        const long long rv = static_cast<long long>(v + 0.5);
        // Roots up to 127 are rounded directly. Rounded roots above 1024 give 255, and the rest
        // are looked up as 8 · table + 38, capped at 255.
        const int want = v <= 127 ? int(rv) : rv > 1024 ? 255 : std::min(255, 8 * roots[int(rv)] + 38);
        // Only the first mismatching sum is recorded, because wrong++ == 0 holds just once.
        if (holocontrastofsum(float(sum)) != want && wrong++ == 0) first = sum;
    }
    EXPECT_EQ(wrong, 0) << "first at " << first;
}
