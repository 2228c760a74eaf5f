// State of the image window that its tools share: the selection rectangle, the brush outline,
// the cloning geometry and the last click, all in picture pixels. One instance, held by the
// window; the retouching, cropping and annotation tools read and change it.
#pragma once

#include <cstdint>

namespace veltran {

struct ImageWindowState {
    std::uint16_t brush_size = 8;  // brush radius of the retouching tools

    // Selection: start corner and moving corner. Drawn while either coordinate differs, usable
    // (copy, crop) when both differ. Kept inside 0 … width and 0 … height of the picture.
    int sel_x0 = 0, sel_y0 = 0, sel_x1 = 0, sel_y1 = 0;

    // Brush outline currently shown: −1 radius after a tool change, 0 after an erase.
    int outline_x = 0, outline_y = 0, outline_radius = -1;
    bool outline_shown = false;
    bool guide_line_shown = false;
    int guide_x = -1, guide_y = -1;  // fixed end of the clone-within-image guide line; −1: none

    // Cloning geometry.
    int clone_dx = 0, clone_dy = 0;
    int within_target_x = 0, within_target_y = 0;
    int within_source_x = 0, within_source_y = 0;
    int within_dx = 0, within_dy = 0;

    // Picture position of the last button release; −1 right after the text or scale-bar tool
    // was chosen.
    int last_click_x = 0, last_click_y = 0;

    bool image_modified = false;  // changed by a tool since the last save
};

}  // namespace veltran
