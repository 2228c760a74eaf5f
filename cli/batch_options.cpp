// Parsing veltran-batch's command line, with a one-line reason for every mistake.
#include "cli/batch_options.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "cli/batch_edit.h"

#include "engine/errors.h"
#include "engine/fieldtext.h"
#include "engine/stacking.h"

namespace veltran::cli {

const char* const kBatchUsage =
    "Usage: veltran-batch OPERATION [options] FILE1 FILE2 ...\n"
    "Turns the files (top of the list first) into new files written beside them, and prints\n"
    "the path of each.\n"
    "\n"
    "Operations:\n"
    "  intermediate          between every two neighbouring files their mean after a mild\n"
    "                        sharpening, named after the upper one with an \"i\" (img_0001i.jpg),\n"
    "                        so that n files become a series of 2n - 1\n"
    "  enhance               the enhancement chain on every file, written as \"enh\" + its name;\n"
    "                        only the steps given run, in this order:\n"
    "    --median CUT          despeckle (5 - 20)\n"
    "    --sharpen PERCENT     sharpen (+/- 100) with --radius N (1 - 10, default 1)\n"
    "    --gamma G             gamma (0.5 - 2.0)\n"
    "    --brightness N        brightness (+/- 50)\n"
    "    --shadows N           lift (or sink) the shadows\n"
    "    --light-contrast N    contrast of the light half (+/- 100)\n"
    "    --dark-contrast N     contrast of the dark half\n"
    "    --saturation P        colour saturation (0 - 200 %)\n"
    "    --offset R,G,B        channel offsets (+/- 255)\n"
    "    --gain R,G,B          channel gains in % (0 - 200)\n"
    "    --rotate DEG          rotation, positive counter-clockwise (90, 180, 270 exact)\n"
    "    --flip horizontal|vertical\n"
    "    --negative            negative\n"
    "    --resize PERCENT|wN|hN  new size as a percentage, a width or a height in pixels\n"
    "    --histogram FILE.png  also write the histogram of the last file\n"
    "  add-first             adds (factor > 0) or subtracts (factor < 0) the first file times\n"
    "                        --factor F (default -1) to or from every other file, written as\n"
    "                        the prefix \"vn\" + its name\n"
    "  background            removes the first file's deviation from --target R,G,B (a\n"
    "                        background or flat-field frame) from every other file, times the\n"
    "                        size of --factor F (default -1: once); named like add-first\n"
    "  white-balance         makes --target R,G,B neutral grey in every file (--target auto:\n"
    "                        the colour proposed from the first file); named like add-first\n"
    "  divide-first          divides every other file by the first one's brightness (flat-field\n"
    "                        by division), written as \"div\" + its name\n"
    "  brightness            brings every file to the mean brightness of all, written as \"by\"\n"
    "                        + its name\n"
    "  crop X,Y,W,H          the rectangle of W x H pixels from X,Y of every file, written as\n"
    "                        \"clip_\" + its name\n"
    "  frame W,H             every file centred in a frame of W x H, written as \"vn\" + its name\n"
    "    --colour R,G,B        frame colour (default 255,128,128)\n"
    "  scale-bar X,Y,W,H     a bar of W x H pixels from X,Y on every file, written as \"enh\" + its\n"
    "                        name\n"
    "    --colour R,G,B        bar colour (default black)\n"
    "  text X,Y TEXT         the text with the top left of its line at X,Y on every file, written\n"
    "                        as \"enh\" + its name\n"
    "    --font NAME           font (default arial)\n"
    "    --size N              size in points (default 12)\n"
    "    --colour R,G,B        text colour (default black)\n"
    "    --vertical            turned to run upwards from X,Y\n"
    "  side-by-side FIRST SECOND\n"
    "                        both pictures side by side in SBS_<first>_<second>.bmp\n"
    "  merge FIRST X1,Y1 SECOND X2,Y2\n"
    "                        both pictures on one canvas with the two points on the same spot,\n"
    "                        the second over the first, written as \"merged\"\n"
    "  mpo-join LEFT.jpg RIGHT.jpg  the two JPEG files as one MPO stereo file, named\n"
    "                        LEFT_X_ + the end of RIGHT + .mpo unless --name N is given\n"
    "  mpo-split FILE.mpo    the two pictures of an MPO file as FILE_mpo1.jpg and\n"
    "                        FILE_mpo2.jpg beside it\n"
    "  gif                   the files as the frames of one animated GIF, animated.gif unless\n"
    "                        --name N is given, looping forever:\n"
    "    --delay CENTISECONDS  how long each frame shows (default 50)\n"
    "    --back-and-forth      then back again: 1, 2, 3, 2, 1, 2, ...\n"
    "\n"
    "Options:\n"
    "  --format F            asis, bmp, jpg, png or gif; asis writes each new file like its\n"
    "                        source, except add-first, background, white-balance and\n"
    "                        brightness, which write bitmaps\n"
    "  --output-dir DIR      where to write (default: the folder of the files)\n"
    "  --strip-metadata      write the new files without the sources' camera data (EXIF,\n"
    "                        IPTC, XMP) and colour profile\n"
    "  --help                this text\n"
    "  --version             the program's version\n"
    "\n"
    "Exit codes: 0 done, 1 failed (the reason on stderr), 2 a mistake in the command line.\n";

namespace {

// Parses with fieldvalue and accepts lo to hi inclusive. A non-number and an out-of-range number
// both fall through to the same throw, so the message always states the range. For example,
// --radius 12 gives "--radius needs a whole number from 1 to 10, not "12"".
int whole(const std::string& option, const std::string& text, int lo, int hi)
{
    try {
        const int v = fieldvalue(text);
        if (v >= lo && v <= hi) return v;
    } catch (const UserError&) {
    }
    throw UsageError(option + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" +
                     text + "\"");
}

// Checks that the text parses with floatvalue and then returns the user's text unchanged. The
// parsed value is discarded, so the settings keep the string as typed.
std::string decimalText(const std::string& option, const std::string& text)
{
    try {
        floatvalue(text, false);
    } catch (const UserError&) {
        throw UsageError(option + " needs a number, not \"" + text + "\"");
    }
    return text;
}

// Splits at every comma and keeps the parts as text for the caller to parse with whole. Exactly
// three parts are required: "1,2" and "1,2,3,4" both fail here. Empty parts are kept, so "1,,3"
// passes and fails later on its empty middle.
std::vector<std::string> triple(const std::string& option, const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (parts.size() != 3) throw UsageError(option + " needs three numbers: R,G,B");
    return parts;
}

}  // namespace

// Makes one pass over the arguments. Options are recognised anywhere, the first word that is not
// an option becomes the operation, and later words become files. After the loop, the cross-checks
// between options, operation and file count depend on the operation chosen. Errors are thrown as
// UsageError.
BatchCommandLine parseBatchCommandLine(const std::vector<std::string>& args)
{
    BatchCommandLine cl;
    bool operation = false;
    // Nothing of the dialog's ticked defaults is implied: a step runs when its option is given.
    EnhanceSettings& e = cl.enhance;
    // Only these four flags are cleared. Every other step's flag keeps the EnhanceSettings default
    // until its option sets it.
    e.gamma = e.shadow = e.light_contrast = e.dark_contrast = false;
    bool enhanceOptions = false;
    bool factorGiven = false;
    std::string operationName;
    bool nameOption = false, gifOptions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, at the first '=': "--delay=20" gives option
        // "--delay" and value "20". A short form such as "-h=x" stays whole and ends as an unknown
        // option.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg.erase(arg.find('='));
            inlineValue = true;
        }
        // Without an inline value this consumes the following argument by advancing i, so the loop
        // skips it. That argument is taken before any option test, which lets "--brightness -20"
        // work even though "-20" starts with '-'.
        auto next = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            // Flags reject "=value". --help and --version are only recorded here; the caller acts
            // on them.
            if (inlineValue) throw UsageError(arg + " takes no value");
            (arg == "--version" ? cl.version : cl.help) = true;
        } else if (arg == "--format") {
            cl.format = formatOption(next());
        } else if (arg == "--strip-metadata") {
            if (inlineValue) throw UsageError(arg + " takes no value");
            cl.strip_metadata = true;
        } else if (arg == "--output-dir") {
            cl.output_dir = next();
            if (cl.output_dir.empty()) throw UsageError("--output-dir needs a folder");
        } else if (arg == "--median") {
            e.median = true;
            // The number is stored back as text with std::to_string, so the settings receive a
            // normalised decimal, e.g. "007" becomes "7".
            e.median_cut = std::to_string(whole(arg, next(), 0, 255));
            enhanceOptions = true;
        } else if (arg == "--sharpen") {
            e.sharp = true;
            e.sharp_percent = std::to_string(whole(arg, next(), -1000, 1000));
            enhanceOptions = true;
        } else if (arg == "--radius") {
            // --radius changes only the sharpen radius and switches no step on, but it still
            // counts as an enhancement option.
            e.radius = std::to_string(whole(arg, next(), 1, 10));
            enhanceOptions = true;
        } else if (arg == "--gamma") {
            e.gamma = true;
            e.gamma_value = decimalText(arg, next());
            enhanceOptions = true;
        } else if (arg == "--brightness") {
            e.bright = true;
            e.bright_value = std::to_string(whole(arg, next(), -255, 255));
            enhanceOptions = true;
        } else if (arg == "--shadows") {
            e.shadow = true;
            e.shadow_value = std::to_string(whole(arg, next(), -255, 255));
            enhanceOptions = true;
        } else if (arg == "--light-contrast" || arg == "--dark-contrast") {
            // One parse serves both options, and the message names whichever option was given.
            const std::string v = std::to_string(whole(arg, next(), -1000, 1000));
            if (arg == "--light-contrast") {
                e.light_contrast = true;
                e.light_value = v;
            } else {
                e.dark_contrast = true;
                e.dark_value = v;
            }
            enhanceOptions = true;
        } else if (arg == "--saturation") {
            e.saturation = true;
            e.saturation_value = std::to_string(whole(arg, next(), 0, 1000));
            enhanceOptions = true;
        } else if (arg == "--offset" || arg == "--gain") {
            const auto parts = triple(arg, next());
            // Both options switch all three channels on. Each channel is range-checked separately,
            // and the message names the option.
            for (std::size_t c = 0; c < 3; ++c) {
                if (arg == "--offset") {
                    e.offset[c] = true;
                    e.offset_value[c] = std::to_string(whole(arg, parts[c], -255, 255));
                } else {
                    e.gain[c] = true;
                    e.gain_value[c] = std::to_string(whole(arg, parts[c], 0, 1000));
                }
            }
            enhanceOptions = true;
        } else if (arg == "--rotate") {
            e.rotate = true;
            e.angle = decimalText(arg, next());
            enhanceOptions = true;
        } else if (arg == "--flip") {
            const std::string f = next();
            if (f != "horizontal" && f != "vertical") throw UsageError("--flip is horizontal or vertical, not \"" + f + "\"");
            e.flip = true;
            // "vertical" sets flip_rows; "horizontal" leaves it false.
            e.flip_rows = f == "vertical";
            enhanceOptions = true;
        } else if (arg == "--negative") {
            if (inlineValue) throw UsageError(arg + " takes no value");
            e.negative = true;
            enhanceOptions = true;
        } else if (arg == "--resize") {
            const std::string r = next();
            e.resize = true;
            // A leading 'w' or 'h' selects a width or height of 1 to 65535 pixels; anything else
            // is a percentage from 1 to 1000. For example, "w800" is a width of 800, "150" is 150
            // %, and a bare "w" fails because the empty rest is not a number.
            if (!r.empty() && (r[0] == 'w' || r[0] == 'h')) {
                e.resize_target.mode = r[0] == 'w' ? ResizeTarget::Mode::Width : ResizeTarget::Mode::Height;
                e.resize_target.size = std::to_string(whole(arg, r.substr(1), 1, 65535));
            } else {
                e.resize_target.mode = ResizeTarget::Mode::Percent;
                e.resize_target.size = std::to_string(whole(arg, r, 1, 1000));
            }
            enhanceOptions = true;
        } else if (arg == "--histogram") {
            cl.histogram = next();
            if (cl.histogram.empty()) throw UsageError("--histogram needs a file name");
            // --histogram counts as an enhancement option, so with any other operation it is
            // refused along with them.
            enhanceOptions = true;
        } else if (arg == "--factor") {
            cl.factor = decimalText(arg, next());
            factorGiven = true;
        } else if (arg == "--target") {
            const std::string t = next();
            if (t == "auto") {
                cl.target_auto = true;
            } else {
                const auto parts = triple(arg, t);
                std::uint32_t c = 0;
                // Red goes into the lowest byte: "255,128,0" packs to 0x0080FF.
                for (std::size_t i = 0; i < 3; ++i) c |= std::uint32_t(whole(arg, parts[i], 0, 255)) << (8 * i);
                cl.target = c;
            }
        } else if (arg == "--colour") {
            const auto parts = triple(arg, next());
            // The parts are stored in reverse, blue first, so "255,128,0" becomes {0, 128, 255}.
            cl.edit.colour = {std::uint8_t(whole(arg, parts[2], 0, 255)), std::uint8_t(whole(arg, parts[1], 0, 255)),
                              std::uint8_t(whole(arg, parts[0], 0, 255))};
            cl.edit.colour_given = true;
        } else if (arg == "--font") {
            cl.edit.font = next();
            if (cl.edit.font.empty()) throw UsageError("--font needs a name");
            cl.edit.text_options = true;
        } else if (arg == "--size") {
            cl.edit.size = whole(arg, next(), 1, 1000);
            cl.edit.text_options = true;
        } else if (arg == "--vertical") {
            if (inlineValue) throw UsageError(arg + " takes no value");
            cl.edit.vertical = true;
            cl.edit.text_options = true;
        } else if (arg == "--name") {
            cl.name = next();
            nameOption = true;
        } else if (arg == "--delay") {
            cl.delay = whole(arg, next(), 0, 65535);
            gifOptions = true;
        } else if (arg == "--back-and-forth") {
            if (inlineValue) throw UsageError(arg + " takes no value");
            cl.back_and_forth = true;
            gifOptions = true;
        } else if (arg == "--") {
            // Everything after "--" is a file, including words that start with '-'. If no
            // operation came before it, those words do not supply one, and the run fails with "no
            // operation given".
            for (++i; i < args.size(); ++i) cl.files.push_back(args[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg + " (see --help)");
        } else if (!operation) {
            static const std::pair<const char*, BatchOperation> operations[] = {
                {"intermediate", BatchOperation::Intermediate}, {"enhance", BatchOperation::Enhance},
                {"add-first", BatchOperation::AddFirst},        {"background", BatchOperation::Background},
                {"white-balance", BatchOperation::WhiteBalance}, {"divide-first", BatchOperation::DivideFirst},
                {"brightness", BatchOperation::Brightness},      {"mpo-join", BatchOperation::MpoJoin},
                {"mpo-split", BatchOperation::MpoSplit},         {"gif", BatchOperation::Gif},
            };
            const auto* found = std::find_if(std::begin(operations), std::end(operations),
                                             [&arg](const auto& o) { return arg == o.first; });
            if (found != std::end(operations))
                cl.operation = found->second;
            else if (!editOperation(arg, cl.operation))
                throw UsageError("unknown operation " + arg +
                                 "; the operations are intermediate, enhance, add-first, background, white-balance, "
                                 "divide-first, brightness, mpo-join, mpo-split, gif, crop, frame, scale-bar, text, "
                                 "side-by-side and merge (see --help)");
            operationName = arg;
            operation = true;
        } else {
            cl.files.push_back(arg);
        }
    }
    // Help and version return before any cross-check, so they need no operation or files. Only the
    // mistakes thrown inside the loop still stop them.
    if (cl.help || cl.version) return cl;
    if (!operation) throw UsageError("no operation given (see --help)");
    if (gifOptions && cl.operation != BatchOperation::Gif) throw UsageError("--delay and --back-and-forth go with gif");
    if (nameOption && cl.operation != BatchOperation::Gif && cl.operation != BatchOperation::MpoJoin)
        throw UsageError("--name goes with mpo-join and gif");
    // Enhance returns after only the files check; the option checks below apply to the other
    // operations.
    if (cl.operation == BatchOperation::Enhance) {
        if (cl.files.empty()) throw UsageError("no files to enhance (see --help)");
        return cl;
    }
    if (enhanceOptions) throw UsageError("the enhancement options go with the enhance operation");
    const BatchOperation op = cl.operation;
    // --factor belongs to add-first and background. --target belongs to background and
    // white-balance, and its "auto" form to white-balance alone.
    const bool factorUsed = op == BatchOperation::AddFirst || op == BatchOperation::Background;
    const bool targetUsed = op == BatchOperation::Background || op == BatchOperation::WhiteBalance;
    if (factorGiven && !factorUsed) throw UsageError("--factor goes with add-first and background");
    if ((cl.target || cl.target_auto) && !targetUsed) throw UsageError("--target goes with background and white-balance");
    if (cl.target_auto && op != BatchOperation::WhiteBalance) throw UsageError("--target auto goes with white-balance");
    // Edits return after taking their own arguments. takeEditArguments does its own --colour and
    // text-option checks, which is why the check below is reached only by the other operations.
    if (isEditOperation(op)) {
        takeEditArguments(cl);
        return cl;
    }
    if (cl.edit.colour_given || cl.edit.text_options)
        throw UsageError("--colour, --font, --size and --vertical go with frame, scale-bar and text");
    // Background and white-balance cannot run without a target; white-balance also accepts auto.
    if (targetUsed && !cl.target && !cl.target_auto)
        throw UsageError(operationName + " needs --target R,G,B" + (op == BatchOperation::WhiteBalance ? " or --target auto" : ""));
    if (op == BatchOperation::MpoJoin && cl.files.size() != 2)
        throw UsageError("mpo-join needs two JPEG files, the left and the right picture");
    if (op == BatchOperation::MpoSplit && cl.files.size() != 1) throw UsageError("mpo-split needs one MPO file");
    // mpo-split always writes beside its source, so an output folder is refused rather than
    // ignored.
    if (op == BatchOperation::MpoSplit && !cl.output_dir.empty())
        throw UsageError("mpo-split writes beside the MPO file; --output-dir does not go with it");
    if (op == BatchOperation::Gif && cl.files.empty()) throw UsageError("no files for the animated GIF (see --help)");
    // mpo-join, mpo-split and gif have already had their file counts checked above, so they skip
    // the two-file minimum below.
    if (op == BatchOperation::MpoJoin || op == BatchOperation::MpoSplit || op == BatchOperation::Gif) return cl;
    if (op == BatchOperation::WhiteBalance) {
        if (cl.files.empty()) throw UsageError("no files to balance (see --help)");
        return cl;
    }
    // Intermediate, add-first, background, divide-first and brightness all work on pairs or on a
    // first file applied to the others, so each needs at least two files.
    if (cl.files.size() < 2)
        throw UsageError(op == BatchOperation::Intermediate ? std::string("intermediate images need at least two files")
                                                            : operationName + " needs at least two files");
    return cl;
}

}  // namespace veltran::cli
