// The corrections of a series by its first frame and their runs over the marked entries.
#include "engine/background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/errors.h"
#include "engine/fieldtext.h"
#include "engine/progress.h"
#include "engine/saved_names.h"

namespace veltran {

namespace {

// 2^20 in units of 1/256 is 4096 times the frame.
constexpr int kFactorLimit = 1 << 20;

void requireShape(const Image& frame, const Image& reference)
{
    // The format is compared as well, so both pictures have the same bytes per row.
    if (frame.width() != reference.width() || frame.height() != reference.height() || frame.format() != reference.format())
        throw std::invalid_argument("correction: frame and reference differ in shape");
}

// Every byte of `frame` through the table of its reference byte: table[r][v].
template <typename Table>
void applytable(Image& frame, const Image& reference, const Table& table)
{
    requireShape(frame, reference);
    const std::size_t n = frame.rowBytes();
    for (int y = 0; y < frame.height(); ++y) {
        std::uint8_t* __restrict v = frame.row(y);
        const std::uint8_t* __restrict r = reference.row(y);
        // Each table row is chosen by the reference byte and indexed by the frame's byte.
        for (std::size_t i = 0; i < n; ++i) v[i] = table[r[i]][v[i]];
    }
}

using ByteTable = std::array<std::array<std::uint8_t, 256>, 256>;

}  // namespace

int correctionfactor(const std::string& text, bool decimalComma)
{
    const long double v = floatvalue(numbertext(text, decimalComma), decimalComma);
    // "0.5" gives 128 and "-1" gives -256. Values past ±4096 stop at the limit.
    return int(std::clamp(std::nearbyint(256.0L * v), -(long double)kFactorLimit, (long double)kFactorLimit));
}

Image correctionreference(const Image& first, CorrectionMode mode, int factor, Image::Bgr target)
{
    Image ref = first;
    // White balance needs no reference; the copy is returned only to keep the signature.
    if (mode == CorrectionMode::WhiteBalance) return ref;
    const int f = std::abs(factor);
    const int t[3] = {target.b, target.g, target.r};
    for (int y = 0; y < ref.height(); ++y) {
        std::uint8_t* p = ref.row(y);
        const std::size_t n = ref.rowBytes();
        for (std::size_t i = 0; i < n; ++i) {
            const int b = p[i];
            if (mode == CorrectionMode::AddSubtract) {
                // Factors beyond ±1 would give magnitudes beyond one byte: they stop at 255.
                const int m = int(std::min<std::int64_t>(255, (std::int64_t(f) * b) >> 8));
                // Subtracting sets the low bit and adding clears it, so m = 100 becomes 101 for
                // subtract and 100 for add.
                p[i] = std::uint8_t(factor < 1 ? (m | 1) : (m & ~1));
            } else {
                // The targets are in b, g, r order, so i % 3 matches each byte's channel because
                // every row starts at a pixel.
                const int c = t[i % 3];
                // With t = 128, b = 100 gives 28 (even, add), and b = 131 gives 3 (odd, subtract).
                p[i] = std::uint8_t(b < c ? ((c - b) & ~1) : ((b - c) | 1));
            }
        }
    }
    return ref;
}

void applyreference(Image& frame, const Image& reference, CorrectionMode mode, int factor)
{
    if (mode == CorrectionMode::WhiteBalance) throw std::invalid_argument("applyreference: white balance has no reference");
    const std::int64_t f = std::abs(factor);
    // The 64 KiB table is built on the heap, once per frame.
    auto table = std::make_unique<ByteTable>();
    for (int r = 0; r < 256; ++r) {
        // Add/subtract already scaled its magnitudes in the reference. Background scales them
        // here, so F = −256 gives a = r.
        const int a = mode == CorrectionMode::AddSubtract ? r : int(std::min<std::int64_t>(f * r / 256, 511));
        for (int v = 0; v < 256; ++v)
            (*table)[std::size_t(r)][std::size_t(v)] = std::uint8_t(r & 1 ? std::max(v - a, 0) : std::min(v + a, 255));
    }
    applytable(frame, reference, *table);
}

// With v = 200, r = 0 gives 200, r = 128 gives 100, and r = 255 gives 0.
void dividebyreference(Image& frame, const Image& reference)
{
    auto table = std::make_unique<ByteTable>();
    for (int r = 0; r < 256; ++r)
        for (int v = 0; v < 256; ++v) {
            const double q = std::nearbyint((255.5 - r) / 255.0 * v);
            (*table)[std::size_t(r)][std::size_t(v)] = std::uint8_t(std::min(q, 255.0));
        }
    applytable(frame, reference, *table);
}

SeriesOutcome BnGObgClick(Workspace& ws, std::vector<std::string>& list, const CorrectionSettings& settings,
                          const StackHooks& hooks)
{
    SeriesOutcome out;
    FramePlan plan = markedframes(list);
    if (plan.names.empty()) return out;
    if (!hooks.load || !hooks.save) throw std::invalid_argument("BnGObgClick: file access hooks missing");

    const bool balance = settings.mode == CorrectionMode::WhiteBalance;
    // The gains are worked out before any file is checked, so a black target refuses the run
    // before anything is read.
    const WhiteBalanceGains gains = balance ? whitebalancegains(settings.target) : WhiteBalanceGains{};
    // An output format of "Original" saves the results as bitmaps.
    if (ws.output_format == "asis") ws.output_format = ".bmp";
    const auto resultname = [&ws](const std::string& name) { return savedname(ws, ws.file_prefix + namestem(name) + ws.output_format); };
    checkseriesfiles(ws, hooks, plan, resultname);

    ProgressRun progress(ws, kCorrectionCaption, int(plan.names.size()));
    if (hooks.show_result_window) hooks.show_result_window();
    // The first frame is the reference, except in white balance, where it is corrected as frame 0
    // without a second load.
    loadseriesframe(ws, hooks, plan, plan.names.front(), false);
    const Image reference =
        balance ? Image() : correctionreference(ws.bmp_load, settings.mode, settings.factor, settings.target);

    int j = 0;
    const std::size_t from = balance ? 0 : 1;
    for (std::size_t i = from; i < plan.names.size(); ++i) {
        const std::string& name = plan.names[i];
        if (i > 0) loadseriesframe(ws, hooks, plan, name, !out.saved.empty());
        if (balance)
            whitebalance(ws.bmp_load, gains);
        else
            applyreference(ws.bmp_load, reference, settings.mode, settings.factor);
        if (hooks.show_result) hooks.show_result(ws.bmp_load);
        if (hooks.source_metadata) hooks.source_metadata(ws, name);  // each copy carries its frame's data
        // The save gets the bare name; the name actually written is taken from last_saved_name.
        hooks.save(ws, ws.bmp_load, ws.file_prefix + namestem(name) + ws.output_format);
        out.saved.push_back(ws.last_saved_name);
        // j grows with each result, so the results go to the top of the list in processing order.
        listresult(list, hooks, out.inserted, j++, ws.last_saved_name);
        if (!progress.step() && i + 1 < plan.names.size()) {
            out.stopped = true;
            break;
        }
    }
    out.ran = true;
    return out;
}

SeriesOutcome Divideby1stimage1Click(Workspace& ws, std::vector<std::string>& list, const StackHooks& hooks)
{
    SeriesOutcome out;
    FramePlan plan = markedframes(list);
    if (plan.names.size() < 2) return out;
    if (!hooks.load || !hooks.save) throw std::invalid_argument("Divideby1stimage1Click: file access hooks missing");

    // "asis" keeps the sources' format: the first result's name settles it, as savejpg would.
    const auto requested = [&ws](const std::string& name) {
        // While the format is "asis", the whole source name is kept, extension included.
        return ws.output_format == "asis" ? "div" + name : "div" + namestem(name) + ws.output_format;
    };
    // The format of the second marked frame's result is fixed for the whole run. After this it is
    // no longer "asis", so every later name takes that extension.
    if (ws.output_format == "asis") ws.output_format = formatForName(requested(plan.names[1]));
    checkseriesfiles(ws, hooks, plan, [&](const std::string& name) { return savedname(ws, requested(name)); });

    ProgressRun progress(ws, kDividingCaption, int(plan.names.size()));
    loadseriesframe(ws, hooks, plan, plan.names.front(), false);
    // The copy is needed because each following load overwrites bmp_load.
    const Image reference = ws.bmp_load;
    for (std::size_t i = 1; i < plan.names.size(); ++i) {
        const std::string& name = plan.names[i];
        loadseriesframe(ws, hooks, plan, name, !out.saved.empty());
        dividebyreference(ws.bmp_load, reference);
        if (hooks.source_metadata) hooks.source_metadata(ws, name);  // each copy carries its frame's data
        hooks.save(ws, ws.bmp_load, "div" + namestem(name) + ws.output_format);
        out.saved.push_back(ws.last_saved_name);
        // Every result goes in at position 0, unlike the running position used by BnGObgClick.
        listresult(list, hooks, out.inserted, 0, ws.last_saved_name);
        if (!progress.step() && i + 1 < plan.names.size()) {
            out.stopped = true;
            break;
        }
    }
    // The image window shows the last file as it was written.
    hooks.load(ws, out.saved.back());
    out.ran = true;
    return out;
}

}  // namespace veltran
