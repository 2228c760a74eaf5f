// The stacking background: the picture that low-contrast pixels of the result are blended
// toward, made from the series' running minimum, maximum or mean, the last frame or a colour.
#include <cstdint>

#include "engine/parallel.h"
#include "engine/pixgraph.h"
#include "engine/stacking.h"

namespace veltran {

void makebackground(Workspace& ws, BackgroundMode mode, std::uint32_t colour, FrameSize frame,
                    const std::function<void()>& loadLast, int threads)
{
    Image& bg = ws.bmp_background;
    switch (mode) {
    case BackgroundMode::Darkest: bg = ws.bmp_darkest; break;
    case BackgroundMode::Brightest: bg = ws.bmp_brightest; break;
    case BackgroundMode::Mean: bg = ws.bmp_mean; break;
    case BackgroundMode::DarkBrightMix: {
        bg = ws.bmp_darkest;
        const std::size_t n = bg.rowBytes();
        forbands(0, bg.height(), BandSettings{threads}, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                std::uint8_t* d = bg.row(y);
                const std::uint8_t* b = ws.bmp_brightest.row(y);
                for (std::size_t i = 0; i < n; ++i) d[i] = std::uint8_t((d[i] + b[i] + 1) >> 1);
            }
        });
        break;
    }
    case BackgroundMode::LastImage:
        loadLast();
        bg = ws.bmp_load;
        break;
    case BackgroundMode::Colour:
        bg.reshape(frame.width, frame.height);
        fillbmp(bg, colour);
        break;
    }
    // Nothing accumulated (no frame was ever read with the background out of date): black.
    if (bg.empty()) bg.resize(frame.width, frame.height);
    // The running minimum, maximum and mean are kept at contrast-map scale, which is half the
    // frame size for large frames in "Fast & good" mode.
    if (bg.width() < frame.width) resizebmp(bg, bg, frame.width, frame.height);
}

}  // namespace veltran
