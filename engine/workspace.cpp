// Releasing the working images at the end of a run.
#include "engine/workspace.h"

namespace veltran {

// Replaces each working image with a default-constructed, empty Image, so the pixels of the old
// value are released by that Image's own assignment.
void Workspace::freeWorkingImages()
{
    // The list has to name every Image member of Workspace (27 at present); an image added to the
    // struct but not here keeps its pixels until the Workspace itself is destroyed.
    for (Image* img : {&bmp_load, &bmp_result, &bmp_depthindex, &bmp_depthmap, &bmp_overlay, &bmp_mean,
                       &bmp_darkest, &bmp_brightest, &bmp_background, &bmp_stack_fine, &bmp_stack_mid,
                       &bmp_stack_coarse, &bmp_score_fine, &bmp_score_mid, &bmp_score_coarse,
                       &bmp_depth_fine, &bmp_depth_mid, &bmp_depth_coarse, &bmp_weighted, &bmp_weighted_depth, &bmp_top3, &bmp_view_right, &bmp_view_left,
                       &bmp_merged, &bmp_undo, &bmp_undo_depth, &bmp_scratch})
        *img = Image();
}

}  // namespace veltran
