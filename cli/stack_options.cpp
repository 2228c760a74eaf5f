// Parsing veltran-stack's command line into settings, with a one-line reason for every mistake.
#include "cli/stack_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "engine/errors.h"
#include "engine/fieldtext.h"

namespace veltran::cli {

// The help text of veltran-stack. The ranges it gives match the bounds that parseCommandLine
// passes to integer (noise 0..255, patches -10..10, filter 1..13, threads and jobs 1..256, frames
// 2..99, quality 1..100), so a bound changed in the parser has to be changed here as well.
const char* const kUsage =
    "Usage: veltran-stack [options] FILE1 FILE2 ...\n"
    "       veltran-stack [options] --subfolders UPPER [--jobs N | --only NAME | --list]\n"
    "Focus-stacks the files (top of the list first) and writes the result beside them.\n"
    "\n"
    "Method:\n"
    "  --method focus|colour|average\n"
    "                        focus stacking (default); colour-based stacking: each pixel\n"
    "                        from the file whose neighbourhood comes closest to --target;\n"
    "                        or the mean of all files (\"mean\"), for a burst of noisy shots\n"
    "  --target R,G,B        the target colour of colour-based stacking, 0..255 each\n"
    "  --strip               colour-based: strip the non-target part of every pixel's colour\n"
    "\n"
    "Stacking parameters:\n"
    "  --noise N             noise suppression 0..255 (default 1)\n"
    "  --patches N           narrow (-10..-1) or widen (1..10) patches of reliable depth (default 0)\n"
    "  --filter smart|F      Smart filter (default) or fixed filter F = 1 (fine) .. 13 (coarse)\n"
    "  --prefer-high V       favour the frames at the top of the list, V = 0..100\n"
    "  --prefer-low V        favour the frames at the bottom of the list, V = 0..100\n"
    "  --weighted W          share of each pixel's three best frames in %, 0..100 (default 0)\n"
    "  --background B        darkest, brightest, mean, mix (default), last or colour:R,G,B\n"
    "  --slow                Slow & fine: contrast at full size also for large frames\n"
    "  --autoenhance         tone stretch, sharpening and saturation of the result\n"
    "  --test4               four results: fixed filters 9 and 5, Smart with noise 6 and 1\n"
    "  --threads N           threads to work on, 1..256 (default: every core); the result is\n"
    "                        the same for any number\n"
    "\n"
    "Alignment:\n"
    "  --align 1x|2x         align each frame to the one before it while stacking (1x); 2x first\n"
    "                        aligns the whole list into xy files, as --align-only does, and\n"
    "                        stacks those\n"
    "  --align-only          only align: write every file aligned to its neighbour toward the\n"
    "                        middle file as xy + its name, and stack nothing\n"
    "  --rotation            alignment corrects rotation too\n"
    "  --no-resize           alignment leaves the scale alone\n"
    "  --align-method M      classic (default): whole-pixel steps found at half size; precise:\n"
    "                        a sub-pixel fit of shift, scale and rotation, frames resampled\n"
    "                        once (results named _alp1/_alp2 instead of _al1/_al2)\n"
    "\n"
    "3D views of the stack (the 3D dialog's Go, on the result just made):\n"
    "  --view3d              make a 3D view or stereo picture; its settings follow\n"
    "  --angles X,Y,Z        rotation about the x, y and z axis in degrees (default 0,0,0)\n"
    "  --zaxis N             length of the z axis in % of the picture height (default 40)\n"
    "  --seam N              enlarge pixel depth: each pixel drawn as a block (default 1)\n"
    "  --perspective P       perspective in %, enlarging near structures (default 0)\n"
    "  --mono                one view instead of a stereo pair\n"
    "  --viewing-angle A     angle between the two eyes' views in degrees (default 3)\n"
    "  --distance N          moves the right view N pixels right, the left view left (default 0)\n"
    "  --layout L            anaglyph (default), rl, lr, rl-ontop, lr-ontop, rl-interlaced,\n"
    "                        lr-interlaced, rlr, lrl, panel4, separate (two files) or rocking\n"
    "                        (an animated GIF of the two views, 0.5 s each)\n"
    "  --anaglyph M          full, half, dubois or optimised (default) colour matrix\n"
    "  --view-background B   mean-bottom (default: unreliable pixels sink to the back),\n"
    "                        mean-mid, or colour:R,G,B (only reliable pixels are drawn)\n"
    "  --stepwise A:STEP:N   N more views, turning about axis A (x, y or z) by STEP degrees\n"
    "  --relief [D,I,O]      relief shading: dot density, shadow intensity and structure\n"
    "                        overlay in % (default 70,80,40), shown on grey\n"
    "  --hologram M          build the views from the files themselves: sharp (their sharp\n"
    "                        areas) or colour:R,G,B (areas close to that colour)\n"
    "  --filter-radius N     hologram filter radius (default 2)\n"
    "  --min-contrast N      hologram minimum contrast (default 10)\n"
    "  --tolerance N         hologram colour tolerance (default 20)\n"
    "  --export-layers       also write each file's selection as layer_NNN.bmp\n"
    "\n"
    "Output:\n"
    "  --depthmap            also save the depth map\n"
    "  --flip-depth          flip the depth (near becomes far) before it is saved or viewed\n"
    "  --depth-grey          also save the depth as the grey bitmap depthmap_grey.bmp\n"
    "  --export-steps        save the stack after every frame as step_NNN.bmp\n"
    "  --format F            asis (like the first file), bmp, jpg, png or gif\n"
    "  --timestamp           put a five-character time code in front of the name\n"
    "  --original-name       add the first file's name to the result's name\n"
    "  --prefix TEXT         name prefix (default vn)\n"
    "  --output-dir DIR      where to write (default: the folder of the files)\n"
    "\n"
    "Sample series:\n"
    "  --make-sample DIR     write the built-in focus series into DIR (sample_01.jpg ...)\n"
    "  --frames N            frames of the sample, 2..99 (default 10)\n"
    "  --size WxH            frame size of the sample (default 1600x1200)\n"
    "  --quality Q           JPEG quality of the sample, 1..100 (default 95)\n"
    "  --depth-truth         also write the sample's true depth as sample_depth.png\n"
    "\n"
    "Subfolder batch (each first-level subfolder of UPPER is one stack):\n"
    "  --subfolders UPPER    stack the pictures of every subfolder of UPPER (names beginning\n"
    "                        with vn left out), in the order of the names (capitals first);\n"
    "                        each result goes into UPPER, its name starting with the\n"
    "                        subfolder's number: 01vn_..., 02vn_...\n"
    "  --jobs N              stack N subfolders at a time, each in a process of its own\n"
    "                        (default 1)\n"
    "  --only NAME           stack only the subfolder NAME, numbered as in the whole batch\n"
    "                        (to spread a batch over machines with a job runner)\n"
    "  --list                print the subfolders in batch order, one a line, and stack nothing\n"
    "  --quiet               no progress display on stderr\n"
    "  --strip-metadata      write the results without the first frame's camera data\n"
    "                        (EXIF, IPTC, XMP) and colour profile\n"
    "\n"
    "Measuring:\n"
    "  --decode-only         read every file as a stacking run would and write nothing\n"
    "\n"
    "  --help                this text\n"
    "  --version             the program's version\n"
    "\n"
    "Prints the paths it wrote. Ctrl+C stops after the current frame and saves the frames\n"
    "merged so far; a second Ctrl+C ends at once.\n"
    "\n"
    "Exit status: 0 done; 1 failed; 2 bad usage; 3 the results were written but files that\n"
    "could not be read were left out (stderr names them and why); 4 subfolders could not be\n"
    "stacked and were passed over (stderr names them and why).\n";

namespace {

// Options that set what only focus stacking reads.
const std::set<std::string> kFocusOnly{"--noise",      "--patches",  "--filter",      "--prefer-high", "--prefer-low",
                                       "--weighted",   "--background", "--slow",      "--autoenhance", "--test4",
                                       "--align",      "--export-steps", "--timestamp"};

// Parses a whole number that must fill the whole text and lie in lo..hi. Any failure throws a
// UsageError that names the option, the range and the text as typed. For example, "+12" with
// 0..255 gives 12, while "12a", "" and "300" are all rejected.
int integer(const std::string& option, const std::string& text, int lo, int hi)
{
    int v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    // std::from_chars takes a leading minus but not a plus, so one '+' is skipped here so that
    // "+5" is read like "5".
    if (b != e && *b == '+') ++b;
    const auto [p, ec] = std::from_chars(b, e, v);
    // ec covers empty text, text that is not a number and a value too large for int. p != e
    // catches trailing characters. Only then is the range checked.
    if (ec != std::errc() || p != e || v < lo || v > hi)
        throw UsageError(option + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", not \"" + text + "\"");
    return v;
}

// Splits text at every delimiter and keeps empty parts. It always returns at least one part: ""
// gives {""}, "a,,b" gives {"a","","b"}, and "1,2," gives {"1","2",""}. So callers that check the
// part count also reject stray delimiters.
std::vector<std::string> split(const std::string& text, char delimiter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        // When no delimiter is left, at is npos, and at - start is then a count larger than the
        // rest of the text. substr therefore takes everything from start to the end, and the loop
        // stops after pushing it.
        const auto at = text.find(delimiter, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Turns "R,G,B" into one packed colour. Exactly three parts are needed, and each must be 0..255.
// For example, "255,128,0" gives 0xFF | 0x80 << 8 | 0 << 16 = 0x0080FF.
std::uint32_t colour(const std::string& option, const std::string& text)
{
    // R,G,B in the toolkit's colour convention: low byte red, middle green, high blue.
    const auto parts = split(text, ',');
    if (parts.size() != 3) throw UsageError(option + " colour needs three numbers: colour:R,G,B");
    std::uint32_t c = 0;
    // Part i goes to byte i: red in bits 0..7, green in 8..15, blue in 16..23. The top byte stays
    // zero. Each part's error message names the option followed by " colour".
    for (int i = 0; i < 3; ++i) c |= std::uint32_t(integer(option + " colour", parts[std::size_t(i)], 0, 255)) << (8 * i);
    return c;
}

// A decimal field as the 3D dialog would hold it after the user typed it.
std::string decimal(const std::string& option, const std::string& text)
{
    // numbertext gives the field text the 3D settings keep. Plain "0" needs no further check.
    const std::string t = numbertext(text, false);
    // The text is checked further with floatvalue only when numbertext gives "0" for text other
    // than "0". A UserError from that check is reported as a mistake in the command line, naming
    // the option. Otherwise the "0" stands.
    if (t == "0" && text != "0") {
        try {
            floatvalue(text, false);
        } catch (const UserError&) {
            throw UsageError(option + " needs a number, not \"" + text + "\"");
        }
    }
    return t;
}

// Maps a --layout name onto the stereo layout plus the on_top and interlaced switches of the 3D
// settings. Several names share one layout and differ only in those switches. For example,
// "rl-interlaced" sets RL with on_top and interlaced both true, and "rl" sets RL with both false.
// Any name not in the table throws.
void layout(View3DSettings& v, const std::string& l)
{
    // Each interlaced entry also has onTop true, so the two interlaced layouts are always stacked
    // one above the other. The table is static const, so it is built only once.
    struct Choice {
        const char* name;
        StereoLayout layout;
        bool onTop, interlaced;
    } static const choices[] = {
        {"anaglyph", StereoLayout::Anaglyph, false, false}, {"rl", StereoLayout::RL, false, false},
        {"lr", StereoLayout::LR, false, false},             {"rl-ontop", StereoLayout::RL, true, false},
        {"lr-ontop", StereoLayout::LR, true, false},        {"rl-interlaced", StereoLayout::RL, true, true},
        {"lr-interlaced", StereoLayout::LR, true, true},    {"rlr", StereoLayout::RLR, false, false},
        {"lrl", StereoLayout::LRL, false, false},           {"panel4", StereoLayout::Panel4, false, false},
        {"separate", StereoLayout::Separate, false, false}, {"rocking", StereoLayout::Rocking, false, false},
    };
    for (const Choice& c : choices)
        if (l == c.name) {
            v.layout = c.layout;
            v.on_top = c.onTop;
            v.interlaced = c.interlaced;
            return;
        }
    throw UsageError("--layout is anaglyph, rl, lr, rl-ontop, lr-ontop, rl-interlaced, lr-interlaced, rlr, lrl, "
                     "panel4, separate or rocking, not \"" + l + "\"");
}

// Reads AXIS:STEP:REPEATS. For example, "y:2:6" gives step_axis Y, step "2" (through decimal) and
// repeats "6" with stepwise on.
void stepwise(View3DSettings& v, const std::string& text)
{
    const auto parts = split(text, ':');
    // The axis must be a single letter. "xy" and "" are rejected even though their first character
    // is in "xyz". A text with two or four parts fails on the count.
    if (parts.size() != 3 || parts[0].size() != 1 || std::string("xyz").find(parts[0][0]) == std::string::npos)
        throw UsageError("--stepwise needs AXIS:STEP:REPEATS with AXIS x, y or z, for example y:2:6");
    // The axis letter has already been checked, so anything that is not "x" or "y" here is "z".
    v.step_axis = parts[0] == "x" ? StepAxis::X : parts[0] == "y" ? StepAxis::Y : StepAxis::Z;
    v.step = decimal("--stepwise", parts[1]);
    // The repeat count is limited to 0..65534 and stored as text, like the other 3D fields.
    const int repeats = integer("--stepwise repeats", parts[2], 0, 65534);
    v.repeats = std::to_string(repeats);
    // As in the dialog, 0 repeats is no stepwise run.
    v.stepwise = repeats != 0;
}

}  // namespace

// Guesses the output format from the first file's name. The name is lowercased, and the extensions
// are searched anywhere in it, not only at the end. The order of the tests decides mixed names:
// "a.JPG.png" gives ".jpg" because the JPEG test comes first. MPO files map to ".jpg". A name with
// none of these extensions gives "asis".
std::string formatFromFirstFile(const std::string& firstFile)
{
    std::string n = firstFile;
    // The lambda takes an unsigned char, because std::tolower on a negative char, such as a byte
    // of a UTF-8 name, is undefined.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto has = [&n](const char* s) { return n.find(s) != std::string::npos; };
    if (has(".jpg") || has(".mpo") || has(".jpeg")) return ".jpg";
    if (has(".bmp")) return ".bmp";
    if (has(".gif")) return ".gif";
    if (has(".png")) return ".png";
    return "asis";
}

// Reads the arguments in one pass. Option values are written into the CommandLine and into a local
// View3DSettings, and flags record what was given. After the loop, the combinations are checked in
// a fixed order: help and version first, then the subfolder batch, the 3D view, the sample series,
// average, colour-based stacking, alignment, and last the number of files. The first failed rule
// throws a UsageError. A later repeat of an option overwrites an earlier one, except --prefer-high
// and --prefer-low.
CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    bool sampleOptions = false;
    bool preferSet = false;
    View3DSettings view;
    // view3dAsked records --view3d itself, and view3dOptions records any of its settings. The
    // settings only reach cl.view3d when --view3d was given.
    bool view3dAsked = false, view3dOptions = false;
    bool targetSet = false;
    bool alignMethodSet = false;
    // These keep the first such option in the order typed, so that the error message names what
    // the user wrote first.
    std::string focusOption;  // the first option that only focus stacking reads
    std::string batchOption;  // the first option that only the subfolder batch reads
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Only long options may carry their value after '='. "--noise=4" becomes arg "--noise"
        // with value "4". An empty value such as "--prefix=" still counts as a given value.
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.erase(eq);
                inlineValue = true;
            }
        }
        // The check is made on the name with any "=value" removed, so "--noise=4" counts as a
        // focus-only option like "--noise 4".
        if (focusOption.empty() && kFocusOnly.count(arg)) focusOption = arg;
        // Returns the inline value, or else consumes the following argument by moving i past it. A
        // value-taking option as the last argument throws.
        auto next = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        // Options without a value call this, so "--slow=1" is a mistake rather than being silently
        // accepted.
        auto flag = [&] {
            if (inlineValue) throw UsageError(arg + " takes no value");
        };

        if (arg == "--help" || arg == "-h") {
            flag();
            cl.help = true;
        } else if (arg == "--version") {
            flag();
            cl.version = true;
        } else if (arg == "--decode-only") {
            flag();
            cl.decode_only = true;
        } else if (arg == "--noise") {
            cl.stacking.noise = std::to_string(integer(arg, next(), 0, 255));
        } else if (arg == "--patches") {
            // Stacking numbers are stored as the decimal text of the checked value, so "+3" is
            // kept as "3".
            cl.stacking.patches = std::to_string(integer(arg, next(), -10, 10));
        } else if (arg == "--filter") {
            const std::string f = next();
            // "smart" only switches the smart filter on and leaves any earlier fixed value. A
            // number switches it off and sets both the text field and the integer filter_setting.
            if (f == "smart") {
                cl.stacking.smart_filter = true;
            } else {
                const int v = integer(arg, f, 1, 13);
                cl.stacking.smart_filter = false;
                cl.stacking.fixed_filter = std::to_string(v);
                cl.stacking.filter_setting = v;
            }
        } else if (arg == "--prefer-high" || arg == "--prefer-low") {
            // Any second preference option throws, including the same one twice. "--prefer-high 10
            // --prefer-high 20" gets the same message.
            if (preferSet) throw UsageError("--prefer-high and --prefer-low exclude each other");
            preferSet = true;
            cl.stacking.preference = std::to_string(integer(arg, next(), 0, 100));
            (arg == "--prefer-high" ? cl.stacking.prefer_high : cl.stacking.prefer_low) = true;
        } else if (arg == "--weighted") {
            cl.stacking.weighted_percent = integer(arg, next(), 0, 100);
        } else if (arg == "--background") {
            const std::string b = next();
            if (b == "darkest") cl.background = BackgroundMode::Darkest;
            else if (b == "brightest") cl.background = BackgroundMode::Brightest;
            else if (b == "mean") cl.background = BackgroundMode::Mean;
            else if (b == "mix") cl.background = BackgroundMode::DarkBrightMix;
            else if (b == "last") cl.background = BackgroundMode::LastImage;
            else if (b.rfind("colour:", 0) == 0 || b.rfind("color:", 0) == 0) {
                cl.background = BackgroundMode::Colour;
                cl.stacking.background_colour = colour("--background", b.substr(b.find(':') + 1));
            } else {
                throw UsageError("--background is darkest, brightest, mean, mix, last or colour:R,G,B, not \"" + b + "\"");
            }
        } else if (arg == "--align") {
            const std::string a = next();
            if (a != "1x" && a != "2x") throw UsageError("--align is 1x or 2x, not \"" + a + "\"");
            // 2x also switches alignment on, so later checks on cl.stacking.align hold for both 1x
            // and 2x.
            cl.stacking.align = true;
            cl.stacking.align_2x = a == "2x";
        } else if (arg == "--align-only") {
            flag();
            cl.align_only = true;
        } else if (arg == "--rotation") {
            flag();
            cl.rotation = true;
        } else if (arg == "--no-resize") {
            flag();
            cl.no_resize = true;
        } else if (arg == "--align-method") {
            const std::string m = next();
            if (m != "classic" && m != "precise") throw UsageError("--align-method is classic or precise, not \"" + m + "\"");
            cl.align_method = m == "precise" ? AlignMethod::Precise : AlignMethod::Classic;
            alignMethodSet = true;
        } else if (arg == "--threads") {
            cl.threads = integer(arg, next(), 1, 256);
        } else if (arg == "--slow") {
            flag();
            cl.slow = true;
        } else if (arg == "--autoenhance") {
            flag();
            cl.stacking.auto_enhance = true;
        } else if (arg == "--test4") {
            flag();
            cl.stacking.test4 = true;
        } else if (arg == "--depthmap") {
            flag();
            cl.depthmap = true;
        } else if (arg == "--export-steps") {
            flag();
            cl.export_steps = true;
        } else if (arg == "--format") {
            cl.format = formatOption(next());
        } else if (arg == "--timestamp") {
            flag();
            cl.timestamp = true;
        } else if (arg == "--original-name") {
            flag();
            cl.original_name = true;
        } else if (arg == "--prefix") {
            cl.prefix = next();
            // The prefix becomes part of the result's file name, so a delimiter would place the
            // file in another folder. An empty prefix is accepted.
            if (cl.prefix.find_first_of("/\\") != std::string::npos)
                throw UsageError("--prefix is part of a file name and cannot hold a folder delimiter");
        } else if (arg == "--output-dir") {
            cl.output_dir = next();
            // An empty folder is refused here, so only an omitted --output-dir means "the folder
            // of the files".
            if (cl.output_dir.empty()) throw UsageError("--output-dir needs a folder");
        } else if (arg == "--make-sample") {
            // The request is created with its defaults by whichever sample option comes first, so
            // --frames may come before --make-sample. A missing folder is caught after the loop.
            if (!cl.sample) cl.sample = SampleRequest{};
            cl.sample->folder = next();
        } else if (arg == "--frames" || arg == "--size" || arg == "--quality" || arg == "--depth-truth") {
            if (!cl.sample) cl.sample = SampleRequest{};
            // This records that only the sample's settings were given, so that the check after the
            // loop can tell them apart from a bare --make-sample without a folder.
            sampleOptions = true;
            if (arg == "--frames") {
                cl.sample->frames = integer(arg, next(), 2, 99);
            } else if (arg == "--quality") {
                cl.sample->quality = integer(arg, next(), 1, 100);
            } else if (arg == "--depth-truth") {
                flag();
                cl.sample->depth_truth = true;
            } else {
                const std::string s = next();
                // The size splits at the first 'x' or 'X'. For example, "1600x1200" gives 1600 by
                // 1200. "1600" has no separator and fails here. "1600x" fails in integer on the
                // empty height.
                const auto x = s.find_first_of("xX");
                if (x == std::string::npos) throw UsageError("--size needs WIDTHxHEIGHT, for example 1600x1200");
                cl.sample->width = integer(arg, s.substr(0, x), 16, 65535);
                cl.sample->height = integer(arg, s.substr(x + 1), 16, 65535);
            }
        } else if (arg == "--method") {
            const std::string m = next();
            if (m != "focus" && m != "colour" && m != "color" && m != "average")
                throw UsageError("--method is focus, colour or average, not \"" + m + "\"");
            // "focus" clears both switches, so the last --method given decides.
            cl.colour = m == "colour" || m == "color";
            cl.average = m == "average";
        } else if (arg == "--target") {
            cl.target_colour = colour("--target", next());
            targetSet = true;
        } else if (arg == "--strip") {
            flag();
            cl.strip = true;
        } else if (arg == "--flip-depth") {
            flag();
            cl.flip_depth = true;
        } else if (arg == "--depth-grey") {
            flag();
            cl.depth_grey = true;
        } else if (arg == "--view3d") {
            flag();
            view3dAsked = true;
        } else if (arg == "--angles") {
            const auto parts = split(next(), ',');
            if (parts.size() != 3) throw UsageError("--angles needs three angles: X,Y,Z");
            view.x = decimal(arg, parts[0]);
            view.y = decimal(arg, parts[1]);
            view.z = decimal(arg, parts[2]);
            view3dOptions = true;
        } else if (arg == "--zaxis") {
            view.zaxis = std::to_string(integer(arg, next(), 0, 1000));
            view3dOptions = true;
        } else if (arg == "--seam") {
            view.seam = std::to_string(integer(arg, next(), 0, 100));
            view3dOptions = true;
        } else if (arg == "--perspective") {
            view.perspective = decimal(arg, next());
            view3dOptions = true;
        } else if (arg == "--mono") {
            flag();
            // This is stored in the local view settings; it only takes effect if --view3d was also
            // given.
            view.stereo = false;
            view3dOptions = true;
        } else if (arg == "--viewing-angle") {
            view.viewing_angle = decimal(arg, next());
            view3dOptions = true;
        } else if (arg == "--distance") {
            view.distance = std::to_string(integer(arg, next(), -10000, 10000));
            view3dOptions = true;
        } else if (arg == "--layout") {
            layout(view, next());
            view3dOptions = true;
        } else if (arg == "--anaglyph") {
            const std::string a = next();
            if (a == "full") cl.anaglyph = AnaglyphMode::FullColour;
            else if (a == "half") cl.anaglyph = AnaglyphMode::HalfColour;
            else if (a == "dubois") cl.anaglyph = AnaglyphMode::Dubois;
            else if (a == "optimised" || a == "optimized") cl.anaglyph = AnaglyphMode::StereoPhotoMaker;
            else throw UsageError("--anaglyph is full, half, dubois or optimised, not \"" + a + "\"");
            view3dOptions = true;
        } else if (arg == "--view-background") {
            const std::string b = next();
            if (b == "mean-bottom" || b == "mean-mid") {
                view.colour_background = false;
                view.sink_low_contrast = b == "mean-bottom";
            } else if (b.rfind("colour:", 0) == 0 || b.rfind("color:", 0) == 0) {
                view.colour_background = true;
                view.background_colour = colour(arg, b.substr(b.find(':') + 1));
            } else {
                throw UsageError("--view-background is mean-bottom, mean-mid or colour:R,G,B, not \"" + b + "\"");
            }
            view3dOptions = true;
        } else if (arg == "--relief") {
            view.relief = true;
            // The values are optional: the next argument is taken only when it is a triple.
            if (inlineValue || (i + 1 < args.size() && args[i + 1].find(',') != std::string::npos &&
                                args[i + 1].find('/') == std::string::npos)) {
                const auto parts = split(next(), ',');
                // When the triple is absent, the three relief fields keep whatever values
                // View3DSettings already holds.
                if (parts.size() != 3) throw UsageError("--relief takes DENSITY,INTENSITY,OVERLAY, for example 70,80,40");
                view.relief_density = std::to_string(integer("--relief density", parts[0], 0, 100));
                view.relief_intensity = std::to_string(integer("--relief intensity", parts[1], 0, 255));
                view.relief_overlay = std::to_string(integer("--relief overlay", parts[2], 0, 100));
            }
            view3dOptions = true;
        } else if (arg == "--hologram") {
            const std::string m = next();
            view.hologram = true;
            // Hologram mode is switched on before its argument is checked. A bad argument throws
            // anyway, so the setting is never used.
            if (m == "sharp") {
                view.hologram_colour = false;
            } else if (m.rfind("colour:", 0) == 0 || m.rfind("color:", 0) == 0) {
                view.hologram_colour = true;
                view.target_colour = colour(arg, m.substr(m.find(':') + 1));
            } else {
                throw UsageError("--hologram is sharp or colour:R,G,B, not \"" + m + "\"");
            }
            view3dOptions = true;
        } else if (arg == "--filter-radius") {
            view.filter_radius = std::to_string(integer(arg, next(), 0, 20));
            view3dOptions = true;
        } else if (arg == "--min-contrast") {
            view.min_contrast = std::to_string(integer(arg, next(), 0, 255));
            view3dOptions = true;
        } else if (arg == "--tolerance") {
            view.tolerance = std::to_string(integer(arg, next(), 0, 255));
            view3dOptions = true;
        } else if (arg == "--export-layers") {
            flag();
            view.export_layers = true;
            view3dOptions = true;
        } else if (arg == "--stepwise") {
            stepwise(view, next());
            view3dOptions = true;
        } else if (arg == "--subfolders") {
            cl.subfolders = next();
            if (cl.subfolders.empty()) throw UsageError("--subfolders needs a folder");
        } else if (arg == "--jobs") {
            cl.jobs = integer(arg, next(), 1, 256);
            // Each batch option keeps batchOption if it is already set, so the first one typed is
            // named when --subfolders is missing.
            batchOption = batchOption.empty() ? arg : batchOption;
        } else if (arg == "--only") {
            cl.only = next();
            const std::string& n = *cl.only;
            // A name with a delimiter, "." or ".." would reach outside the one subfolder, so only
            // a plain name is allowed.
            if (n.empty() || n == "." || n == ".." || n.find_first_of("/\\") != std::string::npos)
                throw UsageError("--only names one subfolder of the upper folder, without a folder delimiter");
            batchOption = batchOption.empty() ? arg : batchOption;
        } else if (arg == "--list") {
            flag();
            cl.list_subfolders = true;
            batchOption = batchOption.empty() ? arg : batchOption;
        } else if (arg == "--quiet") {
            flag();
            cl.quiet = true;
        } else if (arg == "--strip-metadata") {
            flag();
            cl.strip_metadata = true;
        } else if (arg == "--") {
            // Everything after "--" is a file, even text starting with '-'.
            for (++i; i < args.size(); ++i) cl.files.push_back(args[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg + " (see --help)");
        } else {
            cl.files.push_back(arg);
        }
    }
    // Help and version are answered before any combination is checked, so "--help --strip" with no
    // files is not a mistake.
    if (cl.help || cl.version) return cl;
    if (!batchOption.empty() && cl.subfolders.empty()) throw UsageError(batchOption + " goes with --subfolders");
    if (!cl.subfolders.empty()) {
        if (!cl.files.empty()) throw UsageError("--subfolders takes no picture files");
        // These options are meaningless for a batch of subfolders. The first one set, in table
        // order, is named. Colour-based stacking counts as given through --method colour, --target
        // or --strip.
        const std::pair<bool, const char*> alone[] = {
            {cl.sample.has_value(), "--make-sample"}, {!cl.output_dir.empty(), "--output-dir"},
            {cl.align_only, "--align-only"},          {cl.decode_only, "--decode-only"},
            {view3dAsked || view3dOptions, "--view3d"}, {cl.colour || targetSet || cl.strip, "--method colour"},
            {cl.depth_grey, "--depth-grey"}};
        for (const auto& [given, option] : alone)
            if (given) throw UsageError(std::string(option) + " does not go with --subfolders");
        // --only picks a single job, so more than one process would have nothing to share. jobs
        // stays 1 unless --jobs was given.
        if (cl.only && cl.jobs > 1) throw UsageError("--only stacks one subfolder; --jobs goes with the whole batch");
        if (cl.list_subfolders && (cl.only || cl.jobs > 1)) throw UsageError("--list stacks nothing; it takes no --only or --jobs");
        // --align-only was already rejected above, so in the batch these alignment tweaks need
        // --align itself.
        if ((cl.rotation || cl.no_resize) && !cl.stacking.align)
            throw UsageError("--rotation and --no-resize go with --align");
        if (alignMethodSet && !cl.stacking.align) throw UsageError("--align-method goes with --align");
        // The batch takes its pictures from the subfolders, so the file-count rules below do not
        // apply.
        return cl;
    }
    if (view3dOptions && !view3dAsked) throw UsageError("the 3D view options go with --view3d");
    if (view3dAsked) {
        // The view is made from a finished stack. Aligning only, making a sample or only decoding
        // produces none.
        if (cl.align_only || cl.sample || cl.decode_only) throw UsageError("--view3d needs a stack to work on");
        cl.view3d = view;
    }
    if (cl.sample) {
        // An empty folder here means that only --frames, --size, --quality or --depth-truth
        // created the request. The message then names those options instead of --make-sample.
        if (cl.sample->folder.empty())
            throw UsageError(sampleOptions ? "--frames, --size, --quality and --depth-truth go with --make-sample DIR"
                                           : "--make-sample needs a folder");
        if (!cl.files.empty()) throw UsageError("--make-sample takes no picture files");
        return cl;
    }
    if (cl.average) {
        // focusOption also covers --align, --timestamp and --export-steps. cl.view3d was already
        // set above if --view3d was given, so it is refused here as well.
        if (!focusOption.empty() || cl.align_only || targetSet || cl.strip || cl.flip_depth || cl.depth_grey || cl.view3d)
            throw UsageError("--method average takes only the output options (--format, --output-dir, --prefix, "
                             "--original-name)");
        // Averaging needs only one file, unlike focus stacking.
        if (cl.files.empty()) throw UsageError("no files to average (see --help)");
        return cl;
    }
    if (cl.colour) {
        if (!targetSet) throw UsageError("--method colour needs --target R,G,B");
        // If --align-only was given, it is named ahead of any focus-only option.
        if (!focusOption.empty() || cl.align_only) throw UsageError((cl.align_only ? std::string("--align-only") : focusOption) + " goes with --method focus");
    } else if (targetSet || cl.strip) {
        throw UsageError("--target and --strip go with --method colour");
    }
    if (cl.align_only && (cl.flip_depth || cl.depth_grey)) throw UsageError("--flip-depth and --depth-grey need a stack");
    if (cl.align_only && cl.stacking.align) throw UsageError("--align and --align-only exclude each other");
    if ((cl.rotation || cl.no_resize) && !cl.align_only && !cl.stacking.align)
        throw UsageError("--rotation and --no-resize go with --align or --align-only");
    if (alignMethodSet && !cl.align_only && !cl.stacking.align)
        throw UsageError("--align-method goes with --align or --align-only");
    // One file is enough for colour-based stacking. With none, it falls through to "no files to
    // stack".
    if (cl.colour && cl.files.size() == 1) return cl;  // colour-based stacking takes one file too
    if (cl.files.size() < 2) {
        // The messages depend on whether the run aligns only or stacks; the bound of two files is
        // the same for both.
        if (cl.files.empty()) throw UsageError(cl.align_only ? "no files to align (see --help)" : "no files to stack (see --help)");
        throw UsageError(cl.align_only ? "alignment needs at least two files" : "stacking needs at least two files");
    }
    return cl;
}

}  // namespace veltran::cli
