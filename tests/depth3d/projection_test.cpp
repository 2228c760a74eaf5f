// The depth projection: the geometry of single pixels against worked examples, the fast row
// projection against the literal one, whole views in the cases whose outcome is known, and
// the depth filter against its definition.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "depth3d/projection.h"
#include "depth3d/projection_rows.h"
#include "support/pictures.h"

using namespace veltran;
using veltran::testing::filled;

namespace {

// Places the two views aspect degrees apart around y: the right view at y − aspect/2 and the left
// at y + aspect/2. The defaults give −1.5 and 1.5.
ProjectionSettings stereoSettings(long double y = 0, long double aspect = 3)
{
    ProjectionSettings s;
    s.view_right = y - aspect / 2;
    s.view_left = y + aspect / 2;
    return s;
}

// Fills every byte of each row, as rowBytes counts them, from a Mersenne twister, so equal seeds
// give equal pictures.
Image randomPicture(int w, int h, std::uint32_t seed, PixelFormat format = PixelFormat::Bgr24)
{
    std::mt19937 rng(seed);
    Image img(w, h, format);
    for (int y = 0; y < h; ++y)
        for (std::size_t i = 0; i < img.rowBytes(); ++i) img.row(y)[i] = std::uint8_t(rng());
    return img;
}

}  // namespace

TEST(Projection, CosdegGivesZeroAngleATinySineAndNormalisesTheSum)
{
    // cosdeg(0, 0) is exactly 1, while cosdeg(90, 0) is not exactly 0 but below 1e-18 in size. The
    // second argument is reduced modulo 360, so −30 matches 330 and 725 matches 5. It is added to
    // the first, so 90 + 30 = 120 gives −0.5.
    EXPECT_EQ(cosdeg(0, 0), 1.0L);
    const long double sine0 = -cosdeg(90, 0);
    EXPECT_NE(sine0, 0.0L);
    EXPECT_LT(std::fabs(sine0), 1e-18L);
    EXPECT_EQ(cosdeg(0, -30), cosdeg(0, 330));
    EXPECT_EQ(cosdeg(0, 725), cosdeg(0, 5));
    EXPECT_NEAR(double(-cosdeg(90, 30)), 0.5, 1e-15);
}

TEST(Projection, PixelOfAHundredSquarePictureLandsWhereWorkedOut)
{
    // With default settings on 100 × 100 pixels, the centre is 50, 50 and the depth range is 40.
    // Code 255 lies at depth 20 and code 127 at depth 0.
    ViewGeometry g(stereoSettings(), 100, 100);
    EXPECT_EQ(g.cx, 50);
    EXPECT_EQ(g.cy, 50);
    EXPECT_EQ(g.zlen, 40);
    EXPECT_EQ(g.depthof(255), 20);
    EXPECT_EQ(g.depthof(127), 0);
    // Pixel 60, 50 at depth 20 moves one column outward in each view: to 61 in the right and 59 in
    // the left. Its depth shrinks to about 19.73.
    const ProjectedPoint p = g.project(60, 50, g.depthof(255));
    EXPECT_EQ(p.x_right, 61);
    EXPECT_EQ(p.x_left, 59);
    EXPECT_EQ(p.h, 50);  // row 100 − 50 = 50 of the views
    EXPECT_NEAR(double(p.depth), 19.73, 0.005);

    ProjectionSettings s = stereoSettings();
    // Perspective 0.5 pulls both views inward, to 58 and 57.
    s.perspective = 0.5L;
    const ProjectedPoint q = ViewGeometry(s, 100, 100).project(60, 50, 20);
    EXPECT_EQ(q.x_right, 58);
    EXPECT_EQ(q.x_left, 57);

    // Shift 5 moves the right view five columns right and the left five columns left: 58 + 5 = 63
    // and 57 − 5 = 52.
    s.shift = 5;
    const ProjectedPoint r = ViewGeometry(s, 100, 100).project(60, 50, 20);
    EXPECT_EQ(r.x_right, 63);
    EXPECT_EQ(r.x_left, 52);
}

TEST(Projection, FillCountGrowsWithSeamAndAngle)
{
    struct Case {
        int seam;
        long double x, y;
        int fill;
    } cases[] = {{0, 30, 0, 0}, {1, 0, 0, 2}, {3, 0, 0, 3}, {6, 0, 0, 4}, {3, 90, 0, 6}, {4, 0, 30, 5}};
    for (const Case& c : cases) {
        ProjectionSettings s;
        s.seam = std::uint16_t(c.seam);
        s.x_angle = c.x;
        s.view_right = s.view_left = c.y;
        EXPECT_EQ(ViewGeometry(s, 50, 40).fill, c.fill) << "seam " << c.seam << " x " << double(c.x);
    }
}

// The row projection decides in double precision and falls back to 80-bit arithmetic near
// half-way points; whole rows must equal the literal projection, ties and tiny sines included.
TEST(Projection, RowProjectionEqualsLiteralProjection)
{
    // The cases include a zero aspect (both views at one angle), a zero z axis, a negative shift
    // and a 90-degree angle with its tiny sine.
    struct Case {
        long double x, y, z, aspect, perspective;
        int shift, zaxis;
    } cases[] = {
        {0, 0, 0, 3, 0, 0, 40},    {0, 0, 0, 3, 0.5L, 0, 40},  {0, 0, 0, 0, 0.5L, 0, 40},   {0, 0, 0, 0, 0.25L, 3, 100},
        {30, 12.5L, 7, 3, 0, 0, 40}, {359, 180, 90, 6, 0.3L, -4, 60}, {45, 45, 45, 3, 1.5L, 0, 40}, {0, 90, 0, 3, 0, 0, 0},
        {10, -20, 0, 1.5L, 0.5L, 0, 0},
    };
    // A grey picture in which each byte is one depth code, read as a whole row by projectrow and
    // per pixel by grey().
    const Image index = randomPicture(61, 17, 7, PixelFormat::Grey8);  // depth codes
    for (const Case& c : cases) {
        ProjectionSettings s = stereoSettings(c.y, c.aspect);
        s.x_angle = c.x;
        s.z_angle = c.z;
        s.perspective = c.perspective;
        s.shift = c.shift;
        s.zaxis_percent = c.zaxis;
        const ViewGeometry g(s, index.width(), index.height());
        // One projector per geometry is reused for every row. ASSERT stops a case at its first
        // differing pixel.
        RowProjector projector(g);
        ProjectedRow row;
        for (int y = 0; y < index.height(); ++y) {
            projector.projectrow(index.row(y), y, row);
            for (int x = 0; x < index.width(); ++x) {
                const ProjectedPoint p = g.project(x, y, g.depthof(index.grey(x, y)));
                ASSERT_EQ(row.x_right[std::size_t(x)], p.x_right) << "x " << x << " y " << y << " angle " << double(c.x);
                ASSERT_EQ(row.x_left[std::size_t(x)], p.x_left) << "x " << x << " y " << y;
                ASSERT_EQ(row.h[std::size_t(x)], p.h) << "x " << x << " y " << y;
            }
        }
    }
}

// The projection as its rules say it, one pixel and one block after another.
static void literalRotate(const Image& colours, const Image& index, const Image& canvas, const ProjectionSettings& set,
                          Image& right, Image& left)
{
    // Both views start as copies of the canvas, so any pixel nothing lands on shows the canvas.
    right = canvas;
    left = canvas;
    const int W = colours.width(), H = colours.height(), s = set.seam;
    const ViewGeometry g(set, W, H);
    // q is the block size, r and c are the row and column steps of the walk, and behind is the
    // block's column offset, opposite to the walk direction.
    const int q = g.fill, r = g.bottom_to_top ? -1 : 1, c = g.right_to_left ? -1 : 1, behind = g.right_to_left ? 1 : -1;
    // Rows run from s + 6 to H − s − 6 and columns to W − s − 6, in the direction the geometry
    // chooses. Later pixels therefore overwrite earlier ones in the same order as rotate.
    for (int y = g.bottom_to_top ? H - s - 6 : s + 6; s + 5 < y && y < H - s - 5; y += r)
        for (int x = g.right_to_left ? W - s - 6 : s + 6; s + 5 < x && x < W - s - 5; x += c) {
            const Image::Bgr px = index.pixel(x, y);
            // The blue byte is the score and the red byte the depth code. Pixels with low scores
            // are skipped unless every_pixel is set.
            if (!set.every_pixel && px.b <= set.contrast_limit) continue;
            const ProjectedPoint p = g.project(x, y, g.depthof(px.r));
            // A point is not drawn in either view if its row falls outside s + 1 < h < H − s − 2
            // or its right column outside s < x < W − s − 1.
            if (!(s + 1 < p.h && p.h < H - s - 2 && s < p.x_right && p.x_right < W - s - 1)) continue;
            // The target row counts from the bottom: in a 100-row picture, h = 50 gives row 50 and
            // h = 30 gives row 70.
            const long long t = H - p.h;
            const auto draw = [&](Image& view, long long xt) {
                view.setPixel(int(xt), int(t), colours.pixel(x, y));
                // The q × q block copies pixels from the same source row, starting at column x +
                // behind + i. Its target rows step by r, and it is clipped to both pictures.
                for (int k = 0; k < q; ++k)
                    for (int i = 0; i < q; ++i) {
                        const long long sx = x + behind + i, tx = xt + behind + i, ty = t + static_cast<long long>(k) * r;
                        if (sx >= 0 && sx < W && tx >= 0 && tx < view.width() && ty >= 0 && ty < H)
                            view.setPixel(int(tx), int(ty), colours.pixel(int(sx), y));
                    }
            };
            draw(right, p.x_right);
            // The left view is drawn only for stereo settings, and only when its own column passes
            // the same bounds.
            if (set.stereo && s < p.x_left && p.x_left < W - s - 1) draw(left, p.x_left);
        }
}

// Depth codes in smooth patches with noise at their edges, scores random: long runs of
// neighbouring pixels and many breaks.
static Image patchyIndex(int w, int h, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Image index(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int patch = (x / 9 + y / 7) % 4;
            const std::uint8_t code = std::uint8_t(patch == 3 ? rng() : patch * 80);
            index.setPixel(x, y, {std::uint8_t(rng() % 12), 0, code});
        }
    return index;
}

TEST(Projection, ViewsEqualTheProjectionDrawnPixelByPixel)
{
    struct Case {
        long double x, y, z, aspect, perspective;
        int seam, shift;
        bool stereo, everyPixel;
    } cases[] = {
        {0, 0, 0, 3, 0, 1, 0, true, true},      {0, 0, 0, 3, 0.5L, 1, 0, true, true},  {0, 0, 0, 0, 0, 0, 0, false, true},
        {25, 10, 5, 3, 0, 3, 4, true, true},     {340, 200, 0, 6, 0.2L, 2, -3, true, false},
        {0, 180, 0, 3, 0, 12, 0, true, true},    {90, 0, 0, 3, 0, 7, 0, false, true},
        {10, -30, 45, 3, 1.0L, 1, 30, true, true},
    };
    const Image colours = randomPicture(71, 53, 21);
    const Image index = patchyIndex(71, 53, 5);
    const Image canvas = filled(71, 53, {7, 8, 9});
    for (const Case& c : cases) {
        ProjectionSettings set = stereoSettings(c.y, c.aspect);
        set.x_angle = c.x;
        set.z_angle = c.z;
        set.perspective = c.perspective;
        set.seam = std::uint16_t(c.seam);
        set.shift = c.shift;
        set.stereo = c.stereo;
        set.every_pixel = c.everyPixel;
        // The contrast limit matters only in the case where every_pixel is false.
        set.contrast_limit = 5;
        set.stacked_count = 7;
        Image right, left, wantRight, wantLeft;
        // rotate must match the literal projection byte for byte. The left result is compared only
        // in the stereo cases.
        rotate(colours, index, canvas, set, right, left);
        literalRotate(colours, index, canvas, set, wantRight, wantLeft);
        EXPECT_EQ(right, wantRight) << "angles " << double(c.x) << " " << double(c.y) << " seam " << c.seam;
        if (c.stereo) {
            EXPECT_EQ(left, wantLeft) << "angles " << double(c.x) << " " << double(c.y) << " seam " << c.seam;
        }
    }
}

TEST(Projection, PointsAndPlanesEqualLiteralProjection)
{
    // With a fixed seed, each setting projects 500 random pixels, each at a random depth from −20
    // to 20, at 0 and at 8.
    std::mt19937 rng(17);
    for (const long double perspective : {0.0L, 0.5L, 0.3L})
        for (const long double angle : {0.0L, 25.0L, 180.0L}) {
            ProjectionSettings s = stereoSettings(angle, 3);
            s.x_angle = angle;
            s.perspective = perspective;
            s.shift = 2;
            const ViewGeometry g(s, 64, 48);
            PointProjector points(g);
            RowProjector rows(g);
            ProjectedRow row;
            for (int i = 0; i < 500; ++i) {
                const int x = int(rng() % 64), y = int(rng() % 48);
                const long double z[3] = {static_cast<long double>(int(rng() % 41) - 20), 0, 8};
                std::int32_t xr[3], xl[3], h[3];
                // Projects one column at three depths in one call; each output must equal project
                // for that depth.
                points.placecolumns(y, &x, 1, z, 3, xr, xl, h);
                for (int k = 0; k < 3; ++k) {
                    const ProjectedPoint p = g.project(x, y, z[k]);
                    ASSERT_EQ(xr[k], p.x_right);
                    ASSERT_EQ(xl[k], p.x_left);
                    ASSERT_EQ(h[k], p.h);
                }
            }
            // The overload that takes a single depth projects row 11 as a flat plane at depth −7.
            rows.projectrow(-7.0L, 11, row);
            for (int x = 0; x < 64; ++x) {
                const ProjectedPoint p = g.project(x, 11, -7);
                ASSERT_EQ(row.x_right[std::size_t(x)], p.x_right);
                ASSERT_EQ(row.h[std::size_t(x)], p.h);
            }
        }
}

TEST(Projection, StraightViewIsTheResultShiftedAtMostOneRowInsideABackgroundBorder)
{
    // Heights 40 and 41 show the one-row difference between even and odd heights.
    for (const int height : {40, 41}) {
        const Image colours = randomPicture(50, height, 3);
        Image index(50, height);  // every depth code 0 (near), scores 0
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 50; ++x) index.setPixel(x, y, {0, 0, 127});
        const Image background = filled(50, height, {1, 2, 3});
        ProjectionSettings s;  // mono, angles 0, seam 1
        s.stereo = false;
        Image right, left;
        rotate(colours, index, background, s, right, left);
        const int rowShift = height % 2;  // odd heights come out one row higher
        // Pixels more than one inside the border must be the picture shifted by rowShift, and
        // pixels more than two outside it must be background. The band between is left unchecked.
        const int border = s.seam + 6;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 50; ++x) {
                const bool inside = x >= border + 1 && x < 50 - border - 1 && y >= border + 1 && y < height - border - 1;
                if (inside) {
                    ASSERT_EQ(right.pixel(x, y), colours.pixel(x, y + rowShift)) << x << "," << y;
                } else if (x < border - 2 || x > 50 - border + 2 || y < border - 2 || y > height - border + 1) {
                    // Blocks of q = 2 pixels reach two pixels into the border at most.
                    ASSERT_EQ(right.pixel(x, y), (Image::Bgr{1, 2, 3})) << x << "," << y;
                }
            }
    }
}

TEST(Projection, ColourCanvasLeavesLowContrastPixelsOut)
{
    const Image colours = filled(40, 40, {200, 200, 200});
    Image index(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) index.setPixel(x, y, {std::uint8_t(x < 20 ? 2 : 50), 0, 127});
    ProjectionSettings s;
    s.stereo = false;
    s.every_pixel = false;
    s.contrast_limit = 3;
    s.seam = 0;
    Image right, left;
    rotate(colours, index, filled(40, 40, {9, 9, 9}), s, right, left);
    // Column 15 keeps the canvas colour, while column 25 receives the picture's colour.
    EXPECT_EQ(right.pixel(15, 20), (Image::Bgr{9, 9, 9}));
    EXPECT_EQ(right.pixel(25, 20), (Image::Bgr{200, 200, 200}));
}

TEST(Projection, SeamZeroLeavesCracksAndLargeSeamsStayInsideThePicture)
{
    const Image colours = filled(60, 60, {0, 0, 255});
    Image index = randomPicture(60, 60, 11);
    ProjectionSettings s = stereoSettings(25, 3);
    s.x_angle = 20;
    // Seam 0 gives no fill block, so turning by 20 and 25 degrees leaves some pixels in the middle
    // 20 × 20 that nothing lands on, and they stay black.
    s.seam = 0;
    Image right, left;
    const Image black(60, 60);
    rotate(colours, index, black, s, right, left);
    int cracks = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x) cracks += right.pixel(x, y) == Image::Bgr{};
    EXPECT_GT(cracks, 0);

    s.seam = 12;  // blocks of 18 pixels reach past the edges near the border
    rotate(colours, index, black, s, right, left);
    // Even with large blocks, the views keep the picture's size.
    EXPECT_EQ(right.width(), 60);
    EXPECT_EQ(left.height(), 60);
}

// The filter's definition, pixel by pixel in the order the in-place filter visits them.
static void literalChannelFilter(Image& img, int amount, int step, int offset)
{
    // Rows 2 to height − 3 have neighbours two rows away on both sides. With step 3 and offset 2,
    // d visits byte 2 of each pixel, from d = 8 up to but not including 3·w − 9, so d ± 6 stays
    // inside the row.
    for (int y = 2; y <= img.height() - 3; ++y)
        for (int d = offset + 6; d < 3 * img.width() - 9; d += step) {
            const std::uint8_t *P = img.row(y - 2), *Q = img.row(y), *R = img.row(y + 2);
            // m is a rounded weighted mean: the four diagonal neighbours weigh 2 and the four
            // straight ones 3, for a total of 8 + 12 = 20, plus 10 to round. Reads of row y − 2
            // and of Q[d − 6] see values already written, as in the in-place filter.
            const unsigned m = ((2u * (P[d - 6] + P[d + 6] + R[d - 6] + R[d + 6]) + 10u +
                                 3u * (P[d] + Q[d - 6] + Q[d + 6] + R[d])) / 20u) & 0xFFu;
            // Amount −100 gives exactly m, while positive amounts push the byte away from the
            // mean. The result is clamped to 0–255.
            const int v = img.row(y)[d] + amount * (img.row(y)[d] - int(m)) / 100;
            img.row(y)[d] = std::uint8_t(v > 254 ? 255 : v < 1 ? 0 : v);
        }
}

TEST(DepthSmoothing, InPlaceFilterFollowsItsDefinition)
{
    // Width 6 leaves one byte per row, at d = 8. Odd widths get 14 rows and even widths 13.
    for (const int amount : {-100, -40, 60, 0})
        for (const int w : {23, 24, 6}) {
        Image img = randomPicture(w, 13 + w % 2, std::uint32_t(100 + amount));
        Image expected = img;
        literalChannelFilter(expected, amount == 0 ? 0 : amount, 3, 2);
        if (amount == 0) expected = img;
        // Passing the same picture as source and destination is the in-place case.
        channelfilter(img, img, amount, 3, 2);
        EXPECT_EQ(img, expected) << "amount " << amount << " width " << w;
        }
    // smoothdepth is the filter twice on the depth byte.
    for (const int w : {5, 6, 7, 40, 41})
        for (const int h : {4, 5, 6, 9}) {
            Image img = randomPicture(w, h, std::uint32_t(w * h));
            Image expected = img;
            literalChannelFilter(expected, -100, 3, 2);
            literalChannelFilter(expected, -100, 3, 2);
            smoothdepth(img);
            EXPECT_EQ(img, expected) << w << " × " << h;
        }
    // Into another picture every read sees the source.
    const Image src = randomPicture(23, 13, 5);
    Image dst;
    channelfilter(src, dst, -100, 3, 2);
    const std::uint8_t *P = src.row(2), *Q = src.row(4), *R = src.row(6);
    // Byte 2 of pixel 5 in row 4, whose neighbours come from rows 2, 4 and 6. With amount −100 the
    // result is m itself.
    const int d = 3 * 5 + 2;
    const unsigned m = (2u * (P[d - 6] + P[d + 6] + R[d - 6] + R[d + 6]) + 10u + 3u * (P[d] + Q[d - 6] + Q[d + 6] + R[d])) / 20u;
    EXPECT_EQ(dst.row(4)[d], m);
    EXPECT_EQ(dst.row(4)[d - 1], src.row(4)[d - 1]);  // other channels untouched
    EXPECT_EQ(dst.row(1)[d], src.row(1)[d]);          // outer rows untouched
}

TEST(DepthSmoothing, SinkingMovesUnreliablePixelsToTheBackInsideTheBorder)
{
    Image index(12, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) index.setPixel(x, y, {std::uint8_t(x == 6 ? 9 : 2), 0, 100});
    // With border 3 on 12 × 10 pixels, columns 3 to 8 and rows 3 to 7 are inside. Their score-2
    // pixels get depth code 255, while column 6, with score 9, keeps 100.
    sinkbackground(index, 3);
    EXPECT_EQ(index.pixel(3, 3).r, 255);
    EXPECT_EQ(index.pixel(8, 7).r, 255);
    EXPECT_EQ(index.pixel(6, 5).r, 100);  // score 9 is reliable
    EXPECT_EQ(index.pixel(2, 5).r, 100);  // border
    EXPECT_EQ(index.pixel(9, 5).r, 100);
    EXPECT_EQ(index.pixel(5, 2).r, 100);
    EXPECT_EQ(index.pixel(5, 8).r, 100);
}
