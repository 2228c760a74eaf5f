// `BnGo3DClick`: one or more rounds of projection, each saved, listed and shown in the layout
// the dialog asks for. The projection reads smoothed depth codes of its own (unreliable
// pixels sunk to the back), so the stack's depth index never changes.
#include <algorithm>
#include <cmath>

#include "app/io/codecs.h"
#include "app/io/file_access.h"
#include "app/io/image_decoder.h"
#include "app/io/imagefiles.h"
#include "depth3d/animated_gif.h"
#include "depth3d/hologram.h"
#include "depth3d/relief.h"
#include "depth3d/stereo.h"
#include "depth3d/view3d.h"
#include "engine/errors.h"
#include "engine/fieldtext.h"
#include "engine/pixgraph.h"
#include "engine/progress.h"
#include "engine/stacking.h"

namespace veltran {

namespace {

// The output stage of one run. Each round's views are saved, put at the top of the list, and shown
// with the zoom the layout needs. It holds references only, so the workspace, settings, list,
// hooks and outcome must outlive it. BnGo3DClick builds it once, before its loop.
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
        // savejpg leaves the name it actually wrote in ws_.last_saved_name. That name is recorded,
        // listed and returned, while the duplicate check below looks for the requested name.
        savejpg(ws_, picture, name);
        const std::string saved = ws_.last_saved_name;
        out_.saved.push_back(saved);
        if (std::find(list_.begin(), list_.end(), "[_] " + name) == list_.end()) {
            const std::string entry = "[_] " + saved;
            // The vector and the list_insert hook both get the entry at position 0, which keeps
            // the two lists in the same order.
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
        // 28 pixels are taken off the window width before it is divided by `across` result widths.
        // For example, a window 1028 wide, across 2 and a result 500 wide give (102800 − 2800) /
        // 1000 = 100 %. The value is rounded to the nearest whole number and is never below 1.
        const double z = std::nearbyint((hooks_.result_window_width() * 100.0 - 2800) / (double(across) * ws_.result_width));
        ws_.result_zoom = std::max(1.0, z);
    }

    // The fitted zoom: 100 % unless the picture is larger than the window.
    void zoomFitted()
    {
        if (!hasWindow()) return;
        // load_height is the view height the run loop sets each round. Both the width and the
        // height must fit for 100 %.
        if (hooks_.result_window_width() < ws_.result_width || hooks_.result_window_height() < ws_.load_height)
            zoomAcross(1);
        else
            ws_.result_zoom = 100;
    }

    void layout(const Image& R, const Image& L, long double A, long double B, int step)
    {
        // A file name is the workspace prefix, then a tag for the layout (empty for separate
        // views), then viewfilename, which writes `angle` into the y part.
        const auto name = [&](const char* tag, long double angle) {
            return ws_.file_prefix + tag + viewfilename(set_, angle, step, ws_.output_format, ws_.decimal_comma);
        };
        // The combined layouts are named after the mean of the two eye angles. With y 10 and a
        // viewing angle of 3, A is 8.5, B is 11.5 and mid is 10.
        const long double mid = (A + B) / 2;
        const int W = ws_.result_width;
        switch (set_.layout) {
        case StereoLayout::Anaglyph: {
            ws_.load_width = std::uint16_t(W);
            // The mix reuses the scratch picture that viewcanvas may have painted as this round's
            // canvas. The projection has already finished with it.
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
        case StereoLayout::Separate: {
            // Each view under the name of its own eye's angle.
            const std::string savedA = publish(R, name("", A));
            const std::string savedB = publish(L, name("", B));
            if (hooks_.show_image) hooks_.show_image(R, "VELTRAN: " + savedA);
            ws_.result_zoom = ws_.image_zoom;
            show(L, savedB);
            break;
        }
        case StereoLayout::Rocking: {
            // The left and the right view alternate, in the order "[R]+[ L]" would list them;
            // the GIF is named like the right view with the extension "gif". The views go
            // into the GIF directly, so no file of them is written (nor one of an earlier
            // "[R]+[ L]" under the same names replaced and deleted).
            const std::string nameA = name("", A);
            // The last three characters of the name are replaced by "gif", so "…_y8.5.jpg" becomes
            // "…_y8.5.gif". The min keeps a name shorter than three characters from underflowing.
            const std::string gifName = nameA.substr(0, nameA.size() - std::min<std::size_t>(3, nameA.size())) + "gif";
            // The delay is in hundredths of a second, 50 when no hook gives one.
            const int delay = hooks_.gif_delay ? hooks_.gif_delay() : 50;
            writeFileAtomically(ws_.current_folder + gifName, animatedgifof({&L, &R}, {delay, false}));
            out_.saved.push_back(gifName);
            // Unlike publish, this check also skips listing when a ticked "[X] " entry of the GIF
            // already exists.
            if (std::find(list_.begin(), list_.end(), "[_] " + gifName) == list_.end() &&
                std::find(list_.begin(), list_.end(), "[X] " + gifName) == list_.end()) {
                const std::string entry = "[_] " + gifName;
                list_.insert(list_.begin(), entry);
                if (hooks_.list_insert) hooks_.list_insert(0, entry);
            }
            if (hooks_.show_image) hooks_.show_image(R, "VELTRAN: " + gifName);
            ws_.result_zoom = ws_.image_zoom;
            if (hooks_.play_animation) hooks_.play_animation(ws_.current_folder + gifName, delay);
            break;
        }
        case StereoLayout::RL:
        case StereoLayout::LR: {
            const bool rl = set_.layout == StereoLayout::RL;
            // `a` is the left view for RL and the right view for LR. The other view is copied into
            // b, and the interlaced picture is built in that copy.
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
                // load_width records the combined picture's width, twice one view. The zoom is
                // then chosen so that two result widths fit the window.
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
            // The three-view strip is three view widths wide and is zoomed to fit three across.
            ws_.load_width = std::uint16_t(3 * W);
            const std::string saved = publish(three, name(rlr ? "RLR_" : "LRL_", mid));
            zoomAcross(3);
            show(three, saved);
            break;
        }
        }
    }

    // Without stereo, A equals the y value, and no layout tag goes into the name.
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
    // The stacking background is the canvas only when the mean background is chosen, its size
    // matches the result and it is not grey. Otherwise the scratch picture is reshaped to the
    // result's size and filled with the chosen colour, or with 0 (black).
    const int w = ws.bmp_result.width(), h = ws.bmp_result.height();
    if (!set.colour_background && ws.bmp_background.width() == w && ws.bmp_background.height() == h &&
        !ws.bmp_background.isGrey())
        return ws.bmp_background;
    ws.bmp_scratch.reshape(w, h);
    fillbmp(ws.bmp_scratch, set.colour_background ? set.background_colour : 0);
    return ws.bmp_scratch;
}

// A field of "358" and a step of "5" give 363. The caller writes this back, and checknumbers then
// turns it into "003".
long double stepped(const std::string& field, const std::string& step, bool decimalComma)
{
    return floatvalue(field, decimalComma) + floatvalue(step, decimalComma);
}

}  // namespace

namespace {

// The marked files a hologram is built from, list order; the ones whose header cannot be read
// are left out, and a file of another size than the first is refused before anything is drawn.
std::vector<std::string> hologramframes(const std::vector<std::string>& list, const View3DHooks& hooks,
                                        View3DOutcome& out, std::pair<int, int>& size)
{
    // For each marked entry, the size comes from the header when the hook can tell it. Otherwise
    // the whole file is decoded just to measure it.
    std::vector<std::string> names;
    std::optional<std::pair<int, int>> first;
    std::string firstName;
    for (const auto& entry : list) {
        if (!entrymarked(entry)) continue;
        const std::string name = entryname(entry);
        std::optional<std::pair<int, int>> s;
        try {
            if (hooks.frame_size) s = hooks.frame_size(name);
            if (!s) {
                const Image frame = hooks.read_frame(name, Image(), {});
                s = std::make_pair(frame.width(), frame.height());
            }
        } catch (const UserError& e) {
            // A file whose header or decoding throws UserError is recorded with its reason and
            // skipped. It does not count as the first frame.
            out.left_out.push_back({name, readFailure(e)});
            continue;
        }
        if (!first) {
            first = s;
            firstName = name;
        } else if (*s != *first) {
            throw UserError(name + " is " + std::to_string(s->first) + " × " + std::to_string(s->second) +
                            " but the first frame is " + std::to_string(first->first) + " × " +
                            std::to_string(first->second) + ".");
        }
        names.push_back(name);
    }
    if (names.size() < 2) throw UserError("A hologram needs at least two marked pictures that can be read.");
    // `first` is set here, because at least two names were accepted.
    size = *first;
    return names;
}

ReliefSettings reliefsettings(const View3DSettings& set)
{
    ReliefSettings r;
    // Each number is cut to its low 8 bits, so a field of 300 becomes 44.
    r.density = std::uint8_t(fieldvalue(set.relief_density));
    r.intensity = std::uint8_t(fieldvalue(set.relief_intensity));
    r.overlay = std::uint8_t(fieldvalue(set.relief_overlay));
    return r;
}

}  // namespace

void readframesfrom(View3DHooks& hooks, std::function<std::string(const std::string& name)> pathOf)
{
    hooks.read_frame = [pathOf](const std::string& name, Image&& spare, const RowDone& rowDone) {
        // A name whose extension the decoder does not handle is refused before the file is opened.
        // pathOf turns the listed name into the full path.
        if (!decodesByExtension(name)) throw UnreadableFile(name, "it is not a picture file");
        return decodePictureFile(pathOf(name), std::move(spare), rowDone);
    };
    // An empty result makes hologramframes fall back to decoding the whole file.
    hooks.frame_size = [pathOf](const std::string& name) -> std::optional<std::pair<int, int>> {
        const auto s = framesizefromheader(pathOf(name));
        if (!s) return std::nullopt;
        return std::make_pair(s->width, s->height);
    };
}

std::string View3DOutcome::leftOutMessage() const
{
    std::string text;
    for (std::size_t i = 0; i < left_out.size(); ++i) {
        // No separator comes before the first item, " and " before the last, and ", " between the
        // others. Three files give "a (r), b (r) and c (r) could not be read and were left out of
        // the hologram."
        text += i == 0 ? "" : i + 1 == left_out.size() ? " and " : ", ";
        text += left_out[i].name + " (" + left_out[i].reason + ")";
    }
    if (text.empty()) return text;
    return text + " could not be read and " + (left_out.size() == 1 ? "was" : "were") + " left out of the hologram.";
}

View3DOutcome BnGo3DClick(Workspace& ws, View3DSettings& set, std::vector<std::string>& list, const View3DHooks& hooks)
{
    View3DOutcome out;
    // These two cases only set a message and return with `ran` still false. The checks below throw
    // UserError instead.
    if (set.hologram && ws.marked_count < 2) {
        out.message = kMissingMarked;
        return out;
    }
    // A hologram is built from the marked files and needs no stack.
    if (!set.hologram && (!ws.depthmap_ready || !ws.result_ready)) {
        out.message = kNoStack;
        return out;
    }
    if (!set.hologram && (ws.bmp_result.empty() || ws.bmp_depthindex.width() != ws.bmp_result.width() ||
                          ws.bmp_depthindex.height() != ws.bmp_result.height()))
        throw UserError("The depth map does not belong to the stacked picture. Stack the series again.");
    if (set.hologram && !hooks.read_frame) throw UserError("Hologram stacking needs the marked files, which cannot be read here.");

    const bool dc = ws.decimal_comma;
    // The percentage becomes a fraction: "25" gives 0.25.
    const long double perspective = floatvalue(set.perspective, dc) / 100;
    // Every field that goes into a name is a number, so a name can never reach another folder.
    floatvalue(set.viewing_angle, dc);
    if (set.hologram) {
        fieldvalue(set.filter_radius);
        fieldvalue(set.min_contrast);
    }
    // The noise field is multiplied by 3 and kept to its low 8 bits: 10 gives 30, 100 gives 300 &
    // 0xFF = 44.
    const std::uint8_t limit = contrastlimit(ws.stacking.noise);
    // Without the stepwise option there are no repeats, so the loop makes exactly one round.
    const int repeats = set.stepwise ? fieldvalue(set.repeats) : 0;
    if (repeats > 65534) throw UserError("At most 65534 repeats are possible.");

    std::vector<std::string> frames;
    std::pair<int, int> frameSize{0, 0};
    HologramSettings holo;
    if (set.hologram) {
        frames = hologramframes(list, hooks, out, frameSize);
        holo.colour_mode = set.hologram_colour;
        holo.filter_radius = fieldvalue(set.filter_radius);
        holo.min_contrast = fieldvalue(set.min_contrast);
        // The tolerance field is read only in colour mode. The sharp mode always uses 20.
        holo.tolerance = set.hologram_colour ? fieldvalue(set.tolerance) : 20;
        // The packed colour is split into three bytes, bits 16–23 first and bits 0–7 last.
        holo.target = {std::uint8_t(set.target_colour >> 16 & 0xFF), std::uint8_t(set.target_colour >> 8 & 0xFF),
                       std::uint8_t(set.target_colour & 0xFF)};
        holo.export_layers = set.export_layers;
        holo.mean = !set.colour_background;
    }
    if (hooks.stop_slide_show) hooks.stop_slide_show();
    if (hooks.show_result_window) hooks.show_result_window();
    // The result window's "3D view" sets the width; a later stack may have changed the result.
    ws.result_width = set.hologram ? frameSize.first : ws.bmp_result.width();
    const int viewHeight = set.hologram ? frameSize.second : ws.bmp_result.height();

    const int perRound = set.hologram ? ws.marked_count + 1 : 1;
    // The progress total is rounds × steps per round, at least 1. For a stepwise run with 6
    // repeats and no hologram, that is 7 steps.
    ProgressRun progress(ws, "Generating 3D views", std::max(1, perRound * (repeats + 1)));
    // The projection reads smoothed depth codes (with the unreliable pixels sunk) of its
    // own, so the stack's depth index stays as it is, also when a field ends the run early.
    Image depth;
    // The depth codes are computed once for all rounds. Low-contrast pixels are sunk only with
    // BGBottom and the mean background.
    if (!set.hologram) depth = projectiondepth(ws.bmp_depthindex, set.sink_low_contrast && !set.colour_background, limit);
    // The relief random source is created once, so every round's relief draws from the same
    // instance.
    ReliefRandom reliefRandom;

    Round round(ws, set, list, hooks, out);
    // `counter` counts finished rounds. With repeats 2 the rounds run at counter 0, 1 and 2, and
    // the fields are stepped after the first two. The loop ends after repeats + 1 rounds, or after
    // one round without the stepwise option.
    for (int counter = 0;;) {
        ws.load_width = std::uint16_t(ws.result_width);
        ws.load_height = std::uint16_t(viewHeight);
        const Image* colours = &ws.bmp_result;
        if (set.relief && !set.hologram) {
            if (ws.bmp_depthmap.width() != ws.bmp_result.width() || ws.bmp_depthmap.height() != ws.bmp_result.height())
                throw UserError("The relief needs the coloured depth map of the stack. Stack the series again.");
            // The relief is painted on a copy each round, so bmp_result keeps the stack's colours.
            ws.bmp_overlay = ws.bmp_result;
            relief(ws.bmp_overlay, ws.bmp_depthmap, reliefsettings(set), reliefRandom);
            colours = &ws.bmp_overlay;
            // The relief is shown on plain grey.
            set.colour_background = true;
            set.background_colour = 0x7F7F7F;
        }
        const long double y = floatvalue(set.y, dc);
        const long double aspect = set.stereo ? floatvalue(set.viewing_angle, dc) : 0;
        // A is the right view's angle and B the left view's. With y 30 and a viewing angle of 3, A
        // is 28.5 and B is 31.5. Without stereo, both equal y.
        const long double A = set.stereo ? y - aspect / 2 : y;
        const long double B = set.stereo ? y + aspect / 2 : y;
        const int shift = fieldvalue(set.distance);
        // A and B were read before normalising. The x and z angles below are read after it.
        checknumbers(set, dc);

        ProjectionSettings ps;
        ps.x_angle = floatvalue(set.x, dc);
        ps.z_angle = floatvalue(set.z, dc);
        ps.view_right = A;
        ps.view_left = B;
        ps.zaxis_percent = fieldvalue(set.zaxis);
        ps.seam = std::uint16_t(set.hologram ? 0 : fieldvalue(set.seam));
        ps.perspective = perspective;
        ps.shift = shift;
        ps.stereo = set.stereo;
        ps.every_pixel = !set.colour_background;
        ps.contrast_limit = limit;
        ps.stacked_count = ws.stacked_count;
        if (set.hologram) {
            Image& right = ws.bmp_view_right;
            const bool backgroundFits =
                ws.bmp_background.width() == frameSize.first && ws.bmp_background.height() == frameSize.second;
            // The hologram canvas is the stacking background only when the mean background is
            // chosen and the sizes match. Otherwise it is a new picture, filled only when a colour
            // background is chosen. The left view starts as a copy of the same canvas.
            if (!set.colour_background && backgroundFits) {
                right = ws.bmp_background;
            } else {
                right = Image(frameSize.first, frameSize.second);
                if (set.colour_background) fillbmp(right, set.background_colour);
            }
            if (set.stereo) ws.bmp_view_left = right;
            if (hooks.result_caption) hooks.result_caption("VELTRAN  H o l o g r a m");
            HologramSource source;
            source.names = frames;
            source.read = hooks.read_frame;
            source.step = [&progress] { progress.step(); };
            source.write_layer = [&ws](const Image& layer, const std::string& name) {
                writeFileAtomically(ws.current_folder + name, encodeBmp(layer));
            };
            const Image noBackground;
            // In colour mode the background passed is empty. When no stack count is known, the
            // number of readable frames is used instead.
            const HologramOutcome h =
                hologram(ViewGeometry(ps, frameSize.first, frameSize.second),
                         set.colour_background ? noBackground : ws.bmp_background, holo, ws.sqrt_table,
                         ws.stacked_count > 0 ? ws.stacked_count : int(frames.size()), source, ws.bmp_view_right,
                         ws.bmp_view_left);
            // Layers and skipped files from every round are added to the outcome.
            for (const auto& l : h.layers) out.layers.push_back(l);
            for (const auto& l : h.left_out) out.left_out.push_back(l);
        } else {
            // The projection writes both views into ws.bmp_view_right and ws.bmp_view_left.
            rotate(*colours, ws.bmp_depthindex, depth, viewcanvas(ws, set), ps, ws.bmp_view_right, ws.bmp_view_left);
        }

        if (set.stereo)
            round.layout(ws.bmp_view_right, ws.bmp_view_left, A, B, counter);
        else
            round.single(ws.bmp_view_right, A, counter);

        // After the last round nothing is stepped, so the angle fields are left at the angles of
        // the last round.
        if (set.stepwise && counter < repeats) {
            std::string& field = set.step_axis == StepAxis::X ? set.x : set.step_axis == StepAxis::Y ? set.y : set.z;
            field = floattext(stepped(field, set.step, dc), dc);
            checknumbers(set, dc);
        }
        if (hooks.round_done) hooks.round_done();
        const bool goOn = progress.step();
        ++counter;
        ++out.rounds;
        // The repeat check comes before the stop check, so a stop request during the final round
        // does not mark the run as stopped.
        if (repeats < counter || !set.stepwise) break;
        if (!goOn) {
            out.stopped = true;
            break;
        }
    }
    // A UserError anywhere leaves this function by exception. The views and list entries made
    // before it remain.
    out.ran = true;
    return out;
}

}  // namespace veltran
