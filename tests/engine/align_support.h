// Helpers of the alignment tests: a textured scene rendered through a known camera drift
// (shift, scale, rotation), pictures held in memory behind the operation's file hooks, and a
// measure of how far two frames are apart near their corners.
#pragma once

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "engine/align.h"
#include "engine/errors.h"
#include "engine/pixgraph.h"

namespace veltran::testing {

// Value noise: a hashed random value at every lattice point, blended smoothly in between.
inline double latticeValue(int x, int y, unsigned seed)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

inline double smoothNoise(double x, double y, double cell, unsigned seed)
{
    const double gx = x / cell, gy = y / cell;
    const double fx0 = std::floor(gx), fy0 = std::floor(gy);
    const int x0 = int(fx0), y0 = int(fy0);
    double tx = gx - fx0, ty = gy - fy0;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = latticeValue(x0, y0, seed), b = latticeValue(x0 + 1, y0, seed);
    const double c = latticeValue(x0, y0 + 1, seed), d = latticeValue(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// The scene's colour at a point: coarse patches with finer detail, like a textured subject.
inline Image::Bgr sceneColour(double x, double y)
{
    const double coarse = smoothNoise(x, y, 40.0, 1), mid = smoothNoise(x, y, 13.0, 2);
    const double fine = smoothNoise(x, y, 5.0, 3);
    const double v = 0.55 * coarse + 0.3 * mid + 0.15 * fine;
    const double tint = smoothNoise(x, y, 60.0, 4);
    auto byte = [](double t) { return std::uint8_t(std::lround(std::clamp(t, 0.0, 1.0) * 255.0)); };
    return {byte(v * (0.7 + 0.3 * tint)), byte(v), byte(v * (1.0 - 0.3 * tint) + 0.1)};
}

// How the camera saw frame k: the frame is the scene magnified by zoom about the frame's
// centre, turned by angle degrees and moved by (shiftX, shiftY) scene pixels.
struct CameraPose {
    double shiftX = 0, shiftY = 0, zoom = 1, angle = 0;
};

inline Image renderFrame(int w, int h, const CameraPose& pose)
{
    Image img(w, h);
    const double cx = w / 2.0, cy = h / 2.0;
    const double r = pose.angle * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x - cx) / pose.zoom, v = (y - cy) / pose.zoom;
            img.setPixel(x, y, sceneColour(c * u - s * v + cx + pose.shiftX, s * u + c * v + cy + pose.shiftY));
        }
    return img;
}

// Pictures by bare name behind the operation's hooks, with what it read and wrote.
struct AlignFiles {
    std::map<std::string, Image> files;
    std::vector<std::string> loads;
    std::vector<std::string> saves;
    std::vector<std::pair<int, std::string>> changes;
    std::vector<std::string> captions;
    // Called after every load, e.g. to press Stop.
    std::function<void(const std::string&)> after_load;

    AlignHooks hooks()
    {
        AlignHooks h;
        h.load = [this](Workspace& ws, const std::string& name) {
            loads.push_back(name);
            auto it = files.find(name);
            if (it == files.end()) throw UnreadableFile(name, "not a picture");
            ws.bmp_load = it->second;
            ws.loaded_file_name = name;
            if (after_load) after_load(name);
        };
        h.save = [this](Workspace& ws, const Image& image, const std::string& name) {
            std::string bare = name;
            const auto dot = bare.rfind('.');
            if (dot != std::string::npos) bare.erase(dot);
            ws.last_saved_name = bare + ".jpg";
            files[ws.last_saved_name] = image;
            saves.push_back(ws.last_saved_name);
        };
        h.entry_changed = [this](int index, const std::string& entry) { changes.emplace_back(index, entry); };
        h.result_caption = [this](const std::string& caption) { captions.push_back(caption); };
        return h;
    }
};

// Five frames of a camera drifting in shift, scale and angle from frame to frame (the first
// one straight), as a focus series shot by hand.
inline std::vector<Image> driftingFrames(int w, int h)
{
    std::vector<Image> frames;
    CameraPose pose;
    for (int i = 0; i < 5; ++i) {
        frames.push_back(renderFrame(w, h, pose));
        pose.shiftX += 2.6;
        pose.shiftY -= 1.4;
        pose.zoom *= 1.003;
        pose.angle += 0.2;
    }
    return frames;
}

// Grey value of a picture at a point, bilinear.
inline double greyAt(const Image& grey, double x, double y)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto g = [&](int xx, int yy) { return double(grey.grey(xx, yy)); };
    return (1 - fy) * ((1 - fx) * g(x0, y0) + fx * g(x0 + 1, y0)) + fy * ((1 - fx) * g(x0, y0 + 1) + fx * g(x0 + 1, y0 + 1));
}

// How far the content of b lies from that of a in a block around (cx, cy): the offset (in
// pixels, to a tenth) that matches the block best, searched up to ±`reach` pixels.
inline double blockOffset(const Image& greyA, const Image& greyB, int cx, int cy, int half = 20, int reach = 4)
{
    auto sad = [&](double ox, double oy) {
        double sum = 0;
        for (int y = cy - half; y <= cy + half; y += 2)
            for (int x = cx - half; x <= cx + half; x += 2)
                sum += std::fabs(double(greyA.grey(x, y)) - greyAt(greyB, x + ox, y + oy));
        return sum;
    };
    double best = 1e300, bestX = 0, bestY = 0;
    for (int oy = -reach; oy <= reach; ++oy)
        for (int ox = -reach; ox <= reach; ++ox)
            if (const double e = sad(ox, oy); e < best) best = e, bestX = ox, bestY = oy;
    const double wx = bestX, wy = bestY;
    for (int ty = -10; ty <= 10; ++ty)
        for (int tx = -10; tx <= 10; ++tx)
            if (const double e = sad(wx + tx / 10.0, wy + ty / 10.0); e < best)
                best = e, bestX = wx + tx / 10.0, bestY = wy + ty / 10.0;
    return std::hypot(bestX, bestY);
}

// The largest of blockOffset at four points 8 % in from the corners of the frame (the very
// edge keeps what the alignment's moves left there), or as near as a block fits.
inline double cornerMisfit(const Image& a, const Image& b)
{
    Image ga, gb;
    greybmp(a, ga);
    greybmp(b, gb);
    const int w = a.width(), h = a.height();
    // Blocks and their search stay inside small frames.
    const int mx = std::max(int(0.08 * w), 26), my = std::max(int(0.08 * h), 26);
    const int xs[2] = {mx, w - 1 - mx}, ys[2] = {my, h - 1 - my};
    double worst = 0;
    for (int y : ys)
        for (int x : xs) worst = std::max(worst, blockOffset(ga, gb, x, y));
    return worst;
}

}  // namespace veltran::testing
