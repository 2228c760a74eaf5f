// Merge, stitch and side-by-side mounting of two pictures.
#include "depth3d/merge.h"

#include <algorithm>

#include "editing/framing.h"
#include "engine/pixgraph.h"

namespace veltran {

// The canvas is the two pictures' extents overlaid at the shared point. For example, wa = 100, xa
// = 30, wb = 80, xb = 50 gives width 180 − 30 − min(70, 30) = 120, with ax = 20 and bx = 0, so
// both points land at column 50.
MergeLayout mergelayout(int wa, int ha, int xa, int ya, int wb, int hb, int xb, int yb)
{
    // Using max(w − 1, 0) as the upper bound keeps clamp's range valid when a picture has zero
    // width or height.
    xa = std::clamp(xa, 0, std::max(wa - 1, 0));
    ya = std::clamp(ya, 0, std::max(ha - 1, 0));
    xb = std::clamp(xb, 0, std::max(wb - 1, 0));
    yb = std::clamp(yb, 0, std::max(hb - 1, 0));
    MergeLayout l;
    l.width = wa + wb - std::min(xa, xb) - std::min(wa - xa, wb - xb);
    l.height = ha + hb - std::min(ya, yb) - std::min(ha - ya, hb - yb);
    // Only the picture whose point is nearer its own edge is shifted, by the difference; the other
    // keeps offset 0, and equal points leave both at 0.
    if (xa < xb)
        l.ax = xb - xa;
    else
        l.bx = xa - xb;
    if (ya < yb)
        l.ay = yb - ya;
    else
        l.by = ya - yb;
    return l;
}

Image mergeimages(const Image& first, int xa, int ya, const Image& second, int xb, int yb)
{
    const MergeLayout l = mergelayout(first.width(), first.height(), xa, ya, second.width(), second.height(), xb, yb);
    checkNewPictureSize(l.width, l.height, "The merged picture");
    Image canvas(l.width, l.height);
    // Where neither picture reaches, the grey fill shows; the second picture is drawn last, so it
    // covers the first wherever they overlap.
    fillbmp(canvas, 0x7F7F7F);
    drawpicture(canvas, first, l.ax, l.ay);
    drawpicture(canvas, second, l.bx, l.by);
    return canvas;
}

std::string sidebysidename(const std::string& first, const std::string& second)
{
    const auto strip = [](std::string n) {
        // erase stops at the string's end, so a dot near the end takes only the characters that
        // follow it.
        for (std::size_t dot; (dot = n.find('.')) != std::string::npos;) n.erase(dot, 3);
        return n;
    };
    return "SBS_" + strip(first) + "_" + strip(second) + ".bmp";
}

Image mountsidebyside(const Image& first, const Image& second)
{
    // 2LL widens the doubled width before the size check, so it cannot overflow int.
    checkNewPictureSize(2LL * first.width(), first.height(), "The side-by-side picture");
    Image out(2 * first.width(), first.height());
    drawpicture(out, first, 0, 0);
    drawpicture(out, second, out.width() / 2, 0);
    return out;
}

}  // namespace veltran

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/imagefiles.h"
#include "engine/stacking.h"

namespace veltran {

namespace {
bool listed(const std::vector<std::string>& list, const std::string& entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

void insertTop(std::vector<std::string>& list, const std::string& entry, const MountHooks& hooks)
{
    list.insert(list.begin(), entry);
    if (hooks.list_insert) hooks.list_insert(0, entry);
}
}  // namespace

std::string Mountimagessidebyside1Click(Workspace& ws, std::vector<std::string>& list, const MountHooks& hooks)
{
    std::vector<std::string> names;
    for (const auto& entry : list)
        if (entrymarked(entry) && names.size() < 2) names.push_back(entryname(entry));
    if (names.size() < 2) return {};
    hooks.load(ws, names[0]);
    // The first picture must be copied out before the second load overwrites bmp_load.
    ws.bmp_scratch = ws.bmp_load;
    hooks.load(ws, names[1]);
    const std::string name = sidebysidename(names[0], names[1]);
    writeFileAtomically(ws.current_folder + name, encodeBmp(mountsidebyside(ws.bmp_scratch, ws.bmp_load)));
    if (!listed(list, "[_] " + name)) insertTop(list, "[_] " + name, hooks);
    return name;
}

std::string savemerged(Workspace& ws, std::vector<std::string>& list, const Image& first, int xa, int ya,
                       const Image& second, int xb, int yb, const MountHooks& hooks)
{
    ws.bmp_merged = mergeimages(first, xa, ya, second, xb, yb);
    savejpg(ws, ws.bmp_merged, "merged");
    const std::string name = ws.last_saved_name;
    // A marked "[X] " line for the same file also counts as listed, so no second line is added.
    if (!listed(list, "[X] " + name) && !listed(list, "[_] " + name)) insertTop(list, "[_] " + name, hooks);
    return name;
}

}  // namespace veltran
