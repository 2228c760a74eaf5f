// `BnGo3DClick`: one or more rounds of projection, each saved, listed and shown in the layout
// the dialog asks for. The projection reads smoothed depth codes of its own (unreliable
// pixels sunk to the back), so the stack's depth index never changes.
#include <algorithm>
#include <cmath>

#include "app/io/imagefiles.h"
#include "depth3d/stereo.h"
#include "depth3d/view3d.h"
#include "engine/errors.h"
#include "engine/fieldtext.h"
#include "engine/pixgraph.h"
#include "engine/progress.h"
#include "engine/stacking.h"

namespace veltran {

namespace {

class Round {
public:
    Round(Workspace& ws, const View3DSettings& set, std::vector<std::string>& list, const View3DHooks& hooks,
          View3DOutcome& out)
        : ws_(ws), set_(set), list_(list), hooks_(hooks), out_(out)
    {
    }

    // Saves the picture, lists it unless the list holds "[_] " + name, and returns the name
    // it was saved under.
    std::string publish(const Image& picture, const std::string& name)
    {
        savejpg(ws_, picture, name);
        const std::string saved = ws_.last_saved_name;
        out_.saved.push_back(saved);
        if (std::find(list_.begin(), list_.end(), "[_] " + name) == list_.end()) {
            const std::string entry = "[_] " + saved;
            list_.insert(list_.begin(), entry);
            if (hooks_.list_insert) hooks_.list_insert(0, entry);
        }
        return saved;
    }

    void show(const Image& picture, const std::string& saved)
    {
        if (hooks_.show_result) hooks_.show_result(picture, "VELTRAN: " + saved);
    }

    bool hasWindow() const { return hooks_.result_window_width && hooks_.result_window_height; }

    // The zoom that shows a picture `across` results wide in the result window.
    void zoomAcross(int across)
    {
        if (!hasWindow()) return;
        const double z = std::nearbyint((hooks_.result_window_width() * 100.0 - 2800) / (double(across) * ws_.result_width));
        ws_.result_zoom = std::max(1.0, z);
    }

    // The fitted zoom: 100 % unless the picture is larger than the window.
    void zoomFitted()
    {
        if (!hasWindow()) return;
        if (hooks_.result_window_width() < ws_.result_width || hooks_.result_window_height() < ws_.load_height)
            zoomAcross(1);
        else
            ws_.result_zoom = 100;
    }

    void layout(const Image& R, const Image& L, long double A, long double B, int step)
    {
        const auto name = [&](const char* tag, long double angle) {
            return ws_.file_prefix + tag + viewfilename(set_, angle, step, ws_.output_format, ws_.decimal_comma);
        };
        const long double mid = (A + B) / 2;
        const int W = ws_.result_width;
        switch (set_.layout) {
        case StereoLayout::Anaglyph: {
            ws_.load_width = std::uint16_t(W);
            Image& mixed = ws_.bmp_scratch;
            mixviews(anaglyphmatrix(ws_.anaglyph_mode), L, R, mixed);
            const std::string saved = publish(mixed, name("recy_", floatvalue(set_.y, ws_.decimal_comma)));
            ws_.last_operation = 0;
            zoomFitted();
            show(mixed, saved);
            break;
        }
        case StereoLayout::Panel4: {
            const Image panels = panel4(R, L);
            const std::string saved = publish(panels, name("RLLR_", mid));
            zoomFitted();
            show(panels, saved);
            break;
        }
        case StereoLayout::Separate:
        case StereoLayout::Rocking: {
            if (set_.layout == StereoLayout::Rocking)
                throw UserError("The rocking GIF is not available in this version; choose another layout.");
            // Each view under the name of its own eye's angle.
            const std::string savedA = publish(R, name("", A));
            const std::string savedB = publish(L, name("", B));
            if (hooks_.show_image) hooks_.show_image(R, "VELTRAN: " + savedA);
            ws_.result_zoom = ws_.image_zoom;
            show(L, savedB);
            break;
        }
        case StereoLayout::RL:
        case StereoLayout::LR: {
            const bool rl = set_.layout == StereoLayout::RL;
            const Image& a = rl ? L : R;
            if (set_.interlaced) {
                Image b = rl ? R : L;
                interlaceviews(a, b);
                const std::string saved = publish(b, name(rl ? "RiL_" : "LiR_", mid));
                ws_.result_zoom = 100;
                show(b, saved);
            } else if (set_.on_top) {
                const Image b = stackviews(a, rl ? R : L);
                const std::string saved = publish(b, name(rl ? "RoL_" : "LoR_", mid));
                ws_.result_zoom = 100;
                show(b, saved);
            } else {
                const Image both = rl ? sidebyside({&R, &L}) : sidebyside({&L, &R});
                ws_.load_width = std::uint16_t(2 * W);
                const std::string saved = publish(both, name(rl ? "RL_" : "LR_", mid));
                zoomAcross(2);
                show(both, saved);
            }
            break;
        }
        case StereoLayout::RLR:
        case StereoLayout::LRL: {
            const bool rlr = set_.layout == StereoLayout::RLR;
            const Image three = rlr ? sidebyside({&R, &L, &R}) : sidebyside({&L, &R, &L});
            ws_.load_width = std::uint16_t(3 * W);
            const std::string saved = publish(three, name(rlr ? "RLR_" : "LRL_", mid));
            zoomAcross(3);
            show(three, saved);
            break;
        }
        }
    }

    void single(const Image& view, long double A, int step)
    {
        const std::string saved =
            publish(view, ws_.file_prefix + viewfilename(set_, A, step, ws_.output_format, ws_.decimal_comma));
        show(view, saved);
    }

private:
    Workspace& ws_;
    const View3DSettings& set_;
    std::vector<std::string>& list_;
    const View3DHooks& hooks_;
    View3DOutcome& out_;
};

// The empty canvas of the views: the stacking background, or the chosen colour (black when
// there is no background of the result's size) painted into the scratch picture.
const Image& viewcanvas(Workspace& ws, const View3DSettings& set)
{
    const int w = ws.bmp_result.width(), h = ws.bmp_result.height();
    if (!set.colour_background && ws.bmp_background.width() == w && ws.bmp_background.height() == h &&
        !ws.bmp_background.isGrey())
        return ws.bmp_background;
    ws.bmp_scratch.reshape(w, h);
    fillbmp(ws.bmp_scratch, set.colour_background ? set.background_colour : 0);
    return ws.bmp_scratch;
}

long double stepped(const std::string& field, const std::string& step, bool decimalComma)
{
    return floatvalue(field, decimalComma) + floatvalue(step, decimalComma);
}

}  // namespace

View3DOutcome BnGo3DClick(Workspace& ws, View3DSettings& set, std::vector<std::string>& list, const View3DHooks& hooks)
{
    View3DOutcome out;
    if (set.hologram && ws.marked_count < 2) {
        out.message = kMissingMarked;
        return out;
    }
    if (!ws.depthmap_ready || !ws.result_ready) {
        out.message = kNoStack;
        return out;
    }
    if (set.hologram) throw UserError("Hologram stacking is not available in this version.");
    if (ws.bmp_result.empty() || ws.bmp_depthindex.width() != ws.bmp_result.width() ||
        ws.bmp_depthindex.height() != ws.bmp_result.height())
        throw UserError("The depth map does not belong to the stacked picture. Stack the series again.");

    const bool dc = ws.decimal_comma;
    const long double perspective = floatvalue(set.perspective, dc) / 100;
    // Every field that goes into a name is a number, so a name can never reach another folder.
    floatvalue(set.viewing_angle, dc);
    const std::uint8_t limit = contrastlimit(ws.stacking.noise);
    const int repeats = set.stepwise ? fieldvalue(set.repeats) : 0;
    if (repeats > 65534) throw UserError("At most 65534 repeats are possible.");
    if (hooks.stop_slide_show) hooks.stop_slide_show();
    if (hooks.show_result_window) hooks.show_result_window();
    // The result window's "3D view" sets the width; a later stack may have changed the result.
    ws.result_width = ws.bmp_result.width();

    ProgressRun progress(ws, "Generating 3D views", std::max(1, repeats + 1));
    // The projection reads smoothed depth codes (with the unreliable pixels sunk) of its
    // own, so the stack's depth index stays as it is, also when a field ends the run early.
    const Image depth = projectiondepth(ws.bmp_depthindex, set.sink_low_contrast && !set.colour_background, limit);

    Round round(ws, set, list, hooks, out);
    for (int counter = 0;;) {
        ws.load_width = std::uint16_t(ws.result_width);
        ws.load_height = std::uint16_t(ws.bmp_result.height());
        const long double y = floatvalue(set.y, dc);
        const long double aspect = set.stereo ? floatvalue(set.viewing_angle, dc) : 0;
        const long double A = set.stereo ? y - aspect / 2 : y;
        const long double B = set.stereo ? y + aspect / 2 : y;
        const int shift = fieldvalue(set.distance);
        checknumbers(set, dc);

        ProjectionSettings ps;
        ps.x_angle = floatvalue(set.x, dc);
        ps.z_angle = floatvalue(set.z, dc);
        ps.view_right = A;
        ps.view_left = B;
        ps.zaxis_percent = fieldvalue(set.zaxis);
        ps.seam = std::uint16_t(fieldvalue(set.seam));
        ps.perspective = perspective;
        ps.shift = shift;
        ps.stereo = set.stereo;
        ps.every_pixel = !set.colour_background;
        ps.contrast_limit = limit;
        ps.stacked_count = ws.stacked_count;
        // The colours come from the result itself (relief shading, when it comes, will put a
        // shaded copy in bmp_overlay and take the colours from there).
        rotate(ws.bmp_result, ws.bmp_depthindex, depth, viewcanvas(ws, set), ps, ws.bmp_view_right, ws.bmp_view_left);

        if (set.stereo)
            round.layout(ws.bmp_view_right, ws.bmp_view_left, A, B, counter);
        else
            round.single(ws.bmp_view_right, A, counter);

        if (set.stepwise && counter < repeats) {
            std::string& field = set.step_axis == StepAxis::X ? set.x : set.step_axis == StepAxis::Y ? set.y : set.z;
            field = floattext(stepped(field, set.step, dc), dc);
            checknumbers(set, dc);
        }
        if (hooks.round_done) hooks.round_done();
        const bool goOn = progress.step();
        ++counter;
        ++out.rounds;
        if (repeats < counter || !set.stepwise) break;
        if (!goOn) {
            out.stopped = true;
            break;
        }
    }
    out.ran = true;
    return out;
}

}  // namespace veltran
