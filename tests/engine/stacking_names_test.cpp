// Names of stacking results and the text rules of the panel's fields.
#include <gtest/gtest.h>

#include "stacking_support.h"

using namespace veltran;

// stacksuffix puts each active setting's part after the noise part, in the fixed order shown.
// Parts for settings at their neutral values, such as noise 0 or patches 0, are left out.
TEST(StackNames, SuffixesStandInReverseOrderOfTheirRules)
{
    const StackingSettings s{.noise = "1", .patches = "-2", .smart_filter = false, .fixed_filter = "7",
                             .prefer_high = true, .preference = "30", .weighted_percent = 20, .align = true};
    EXPECT_EQ(stacksuffix(s, BackgroundMode::Darkest, ".jpg"), "_sup1_pa-2_Hi30_fil7_bgdark_wav20_al1.jpg");

    // Case "-1" has low set, so the preference appears as Lo-30, the 30 being the preference it
    // defaults to. Align 2x gives al2 in place of al1.
    struct { const char* noise; const char* patches; bool low; bool enhance; bool align2; BackgroundMode bg; const char* suffix; } cases[] = {
        {"1", "0", false, false, false, BackgroundMode::DarkBrightMix, "_sup1.png"},
        {"0", "0", false, false, false, BackgroundMode::DarkBrightMix, ".png"},
        {"1", "-3", false, false, false, BackgroundMode::DarkBrightMix, "_sup1_pa-3.png"},
        {"-1", "0", true, true, true, BackgroundMode::Colour, "_Lo-30_bgcolour_en_al2.png"},
        {"12", "4", false, false, false, BackgroundMode::LastImage, "_sup12_pa4_bglast.png"},
        {"0", "0", false, false, false, BackgroundMode::Mean, "_bgmean.png"},
        {"0", "0", false, false, false, BackgroundMode::Brightest, "_bgbright.png"},
    };
    for (auto c : cases) {
        StackingSettings t;
        t.noise = c.noise;
        t.patches = c.patches;
        t.prefer_low = c.low;
        t.prefer_high = c.low;  // "low frames" wins over "Prefer high"
        t.auto_enhance = c.enhance;
        t.align = c.align2;
        t.align_2x = c.align2;
        EXPECT_EQ(stacksuffix(t, c.bg, ".png"), c.suffix);
    }
}

// stackresultname builds the name from the optional time stamp, the batch folder number, the
// prefix, the original-name part and stkd, followed by the suffix.
TEST(StackNames, PrefixesTimeStampBatchNumberAndOriginalName)
{
    struct { bool stamp; bool batch; int folder; const char* original; const char* format; const char* name; } cases[] = {
        {false, false, 0, "", ".jpg", "vnstkd_sup1.jpg"},
        {false, true, 7, "", ".jpg", "07vnstkd_sup1.jpg"},
        {false, true, 12, "", ".jpg", "12vnstkd_sup1.jpg"},
        {true, true, 3, "_pcb_001", ".png", "3E59U03vn_pcb_001stkd_sup1.png"},
        {false, false, 0, "", "asis", "vnstkd_sup1.bmp"},
    };
    for (auto c : cases) {
        Workspace ws;
        ws.time_stamp_names = c.stamp;
        ws.host.local_time = [] { return LocalTime{3, 14, 5, 9, 500}; };
        ws.batch_running = c.batch;
        ws.batch_folder_number = c.folder;
        ws.original_name_part = c.original;
        ws.output_format = c.format;
        EXPECT_EQ(stackresultname(ws), c.name);
    }
    Workspace ws;
    stackresultname(ws);
    EXPECT_EQ(ws.output_format, ".bmp");  // "asis" becomes bitmap for this and later saves
}

TEST(StackNames, DepthMapAndStepFiles)
{
    // Only the first stkd in the name becomes map; a later one stays as it is.
    EXPECT_EQ(depthmapname("vnstkd_sup1.jpg"), "vnmap_sup1.jpg");
    EXPECT_EQ(depthmapname("07vn_stkdxstkd_sup1.jpg"), "07vn_mapxstkd_sup1.jpg");  // the first only
    // Step numbers are padded to at least three digits; 1234 keeps all four.
    EXPECT_EQ(stepfilename(1), "step_001.bmp");
    EXPECT_EQ(stepfilename(42), "step_042.bmp");
    EXPECT_EQ(stepfilename(1234), "step_1234.bmp");
}

// textabove follows plain text order, not value: "00" is above "0" though both are zero, and an
// empty field is never above "0".
TEST(StackFields, TextOrderAndIntegerValues)
{
    struct { const char* text; const char* than; bool above; } order[] = {
        {"1", "0", true}, {"0", "0", false}, {"-1", "0", false}, {"00", "0", true},
        {"10", "1", true}, {"1", "1", false}, {"2", "1", true}, {"", "0", false},
    };
    for (auto c : order) EXPECT_EQ(textabove(c.text, c.than), c.above) << c.text << " > " << c.than;

    // fieldvalue accepts a sign, spaces around the number, leading zeros and a $ prefix for
    // hexadecimal, so $1F gives 31. It refuses empty or bare sign and $ fields, fractions, inner
    // spaces and values beyond int range.
    struct { const char* text; int value; } values[] = {{"0", 0}, {"30", 30}, {"-3", -3}, {"+4", 4},
                                                        {" 7", 7}, {"3 ", 3}, {"007", 7}, {"$1F", 31}};
    for (auto c : values) EXPECT_EQ(fieldvalue(c.text), c.value) << c.text;
    for (const char* bad : {"", "x", "1.5", "1 2", "-", "99999999999", "$"}) EXPECT_THROW(fieldvalue(bad), UserError) << bad;
    // The refusal quotes the field's text in its message.
    try {
        fieldvalue("abc");
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}
