// The text rules of the 3D dialog's fields: angle normalising, the names of the views and the
// contrast limit taken from the stacking panel.
#include <string>

#include "depth3d/view3d.h"
#include "engine/fieldtext.h"
#include "engine/stacking.h"

namespace veltran {

void checknumbers(View3DSettings& set, bool decimalComma)
{
    for (std::string* field : {&set.x, &set.y, &set.z}) {
        long double v = floatvalue(*field, decimalComma);
        if (!(v < 360)) {
            v -= 360;
            *field = threedigits(v, decimalComma);
        }
        if (v < 0) {
            v += 360;
            *field = threedigits(v, decimalComma);
        }
    }
}

std::string viewfilename(const View3DSettings& set, long double angle, int step, const std::string& outputFormat,
                         bool decimalComma)
{
    std::string name;
    if (!set.hologram) {
        name = "zax" + set.zaxis;
        if (set.perspective != "0") name += "_per" + set.perspective;
        name += "_pd" + set.seam + "_vie" + set.viewing_angle;
        if (set.distance != "0") name += "_dst" + set.distance;
    } else {
        name = "holo_zax" + set.zaxis + "_vie" + set.viewing_angle + "_rad" + set.filter_radius + "_min" +
               set.min_contrast;
    }
    if (set.stepwise) name += "_" + threedigits(step, decimalComma);
    name += "_x" + set.x + "_y" + floattext(angle, decimalComma) + "_z" + set.z;
    // Without a chosen format the file becomes a JPEG anyway; naming it so keeps a decimal
    // angle ("_y1.5") from being taken for the extension when the file is saved.
    name += outputFormat == "asis" ? std::string(".jpg") : outputFormat;
    return name;
}

std::uint8_t contrastlimit(const std::string& noiseField)
{
    return std::uint8_t(static_cast<unsigned>(3 * fieldvalue(noiseField)) & 0xFFu);
}

}  // namespace veltran
