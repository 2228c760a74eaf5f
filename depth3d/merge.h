// Two pictures in one: merged (or stitched) so that a chosen point of each falls on the same
// spot, the second drawn over the first on a grey canvas; or mounted side by side.
#pragma once

#include <string>

#include "engine/image.h"

namespace veltran {

struct MergeLayout {
    int width = 0, height = 0;  // the canvas
    int ax = 0, ay = 0;         // where the first picture goes
    int bx = 0, by = 0;         // where the second goes
};

// The canvas for pictures of wa × ha and wb × hb whose points (xa, ya) and (xb, yb) meet:
// width = wa + wb − min(xa, xb) − min(wa − xa, wb − xb), height likewise. Points outside
// their pictures are first moved to the nearest pixel of them.
MergeLayout mergelayout(int wa, int ha, int xa, int ya, int wb, int hb, int xb, int yb);

// `mergeimages`: a canvas of the layout filled with grey 0x7F7F7F, `first` drawn on it and
// `second` over it. The caller saves it as "merged".
Image mergeimages(const Image& first, int xa, int ya, const Image& second, int xb, int yb);

// "SBS_" + both names, each with every "." and the two characters after it removed, + ".bmp"
// (left.jpg and right.jpg: SBS_leftg_rightg.bmp).
std::string sidebysidename(const std::string& first, const std::string& second);

// `mountsidebyside`: twice as wide as `first` and as high, `first` at the left, `second` from
// the middle on (cut where it does not fit).
Image mountsidebyside(const Image& first, const Image& second);

}  // namespace veltran

#include <functional>
#include <vector>

#include "engine/workspace.h"

namespace veltran {

// Where the two runs below read files and put their list lines.
struct MountHooks {
    // Reads the bare file name into ws.bmp_load (loadimage); throws UserError when it cannot.
    std::function<void(Workspace& ws, const std::string& name)> load;
    std::function<void(int position, const std::string& entry)> list_insert;
};

// "Mount 2 images side by side": with more than one marked line, the first two marked files
// mounted into current_folder + sidebysidename, always a bitmap, listed "[_] " at the top unless
// that line exists. Returns the name written; empty when fewer than two lines are marked.
std::string Mountimagessidebyside1Click(Workspace& ws, std::vector<std::string>& list, const MountHooks& hooks);

// The merge of two pictures saved as "merged" (savejpg) into bmp_merged and listed "[_] " at
// the top unless the list names the file already. Returns the name written.
std::string savemerged(Workspace& ws, std::vector<std::string>& list, const Image& first, int xa, int ya,
                       const Image& second, int xb, int yb, const MountHooks& hooks);

}  // namespace veltran
