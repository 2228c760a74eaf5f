// Flipping the depth and the grey depth bitmap.
#include "depth3d/depth_utilities.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/imagefiles.h"
#include "engine/errors.h"

namespace veltran {

// Inverts the depth code held in the red byte of each depth-index pixel and derives pictures from
// it. flipdepth flips each code in place and recolours the coloured pixels of a matching depth map
// by their new code. greydepth turns the inverted codes into a three-byte grey picture. The click
// handler writes that picture to the current folder when a depth exists, loads the file, and lists
// its name once.
void flipdepth(Image& depthindex, Image& depthmap, const DepthColourTable& colours)
{
    // The depth map is touched only when it matches the index in size and is 24-bit; otherwise
    // only the codes flip.
    const bool map = !depthmap.empty() && depthmap.width() == depthindex.width() &&
                     depthmap.height() == depthindex.height() && !depthmap.isGrey();
    for (int y = 0; y < depthindex.height(); ++y) {
        std::uint8_t* d = depthindex.row(y);
        std::uint8_t* m = map ? depthmap.row(y) : nullptr;
        for (int x = 0; x < depthindex.width(); ++x) {
            const std::uint8_t code = std::uint8_t(255 - d[3 * x + 2]);
            d[3 * x + 2] = code;
            if (!m) continue;
            std::uint8_t* p = m + 3 * x;
            // For example, B 100, G 50, R 60 gives 50 + 10 = 60 > 40, so the pixel takes the
            // colour of its new code; near-grey pixels keep theirs.
            if (std::abs(p[0] - p[1]) + std::abs(p[2] - p[1]) > 40) {
                const Image::Bgr c = colours[code];
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        }
    }
}

Image greydepth(const Image& depthindex)
{
    Image grey;
    grey.reshape(depthindex.width(), depthindex.height());
    for (int y = 0; y < depthindex.height(); ++y) {
        const std::uint8_t* d = depthindex.row(y);
        std::uint8_t* g = grey.row(y);
        for (int x = 0; x < depthindex.width(); ++x) {
            // Code 0 becomes 255, so the nearest parts come out white.
            const std::uint8_t v = std::uint8_t(255 - d[3 * x + 2]);
            g[3 * x] = g[3 * x + 1] = g[3 * x + 2] = v;
        }
    }
    return grey;
}

GreyDepthOutcome Setdepthmaptogreyscale1Click(Workspace& ws, std::vector<std::string>& list)
{
    GreyDepthOutcome out;
    const std::string path = ws.current_folder + kGreyDepthName;
    const bool haveDepth = ws.depthmap_ready && !ws.bmp_depthindex.empty();
    // With no depth in memory, a file saved earlier still lets the load and list steps run.
    if (!haveDepth && !std::filesystem::exists(path))
        throw UserError("There is no depth map yet: stack a series first, then save its depth map as a grey bitmap.");
    if (haveDepth) {
        writeFileAtomically(path, encodeBmp(greydepth(ws.bmp_depthindex)));
        out.path = path;
    }
    ws.last_saved_name = kGreyDepthName;
    loadimage(ws, kGreyDepthName);
    const std::string name = kGreyDepthName;
    // A checked "[X]" entry counts as listed too, so the name is never inserted twice.
    if (std::find(list.begin(), list.end(), "[_] " + name) == list.end() &&
        std::find(list.begin(), list.end(), "[X] " + name) == list.end()) {
        list.insert(list.begin(), "[_] " + name);
        out.listed = true;
    }
    return out;
}

}  // namespace veltran
