// Small pictures built in tests.
#pragma once

#include "engine/image.h"

namespace veltran::testing {

// A picture of one colour.
inline Image filled(int w, int h, Image::Bgr c)
{
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, c);
    return img;
}

}  // namespace veltran::testing
