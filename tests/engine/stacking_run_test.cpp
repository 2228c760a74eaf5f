// Whole stacking runs on tiny series held in memory: what is read, merged, saved and listed.
#include <gtest/gtest.h>

#include "stacking_support.h"

using namespace veltran;
using namespace veltran::testing;

namespace {

// Share of the inner pixels (outside the 15-pixel border) whose depth code lies within one
// focus step of the scene's truth.
double depthAgreement(const Workspace& ws, const SampleScene& scene)
{
    // Width and height come from the depth index picture, and w is also used below as the row
    // stride of scene.depth, so the scene must have the same size as the stacked frames.
    const int w = ws.bmp_depthindex.width(), h = ws.bmp_depthindex.height();
    // The tolerance is one focus step on the 0 to 255 code scale. With 8 frames, 255 / 8 gives 31
    // in integer division, so a code within 32 of the truth counts as good.
    const int step = 255 / scene.settings.frames + 1;
    int good = 0, all = 0;
    for (int y = 15; y < h - 15; ++y)
        for (int x = 15; x < w - 15; ++x) {
            const int code = ws.bmp_depthindex.pixel(x, y).r;
            // Pixels coded 127 whose depth map pixel is mid grey are left out of both counts. The
            // flat-series score test shows this pair is what a pixel gets when it never receives a
            // score.
            if (code == 127 && ws.bmp_depthmap.pixel(x, y) == Image::Bgr{127, 127, 127}) continue;
            // scene.depth is stored row by row with width w, and the index is built in
            // std::size_t. sampledepthcode turns the true depth into a code on the same scale as
            // the depth index.
            const int truth = sampledepthcode(scene, scene.depth[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
            ++all;
            if (std::abs(code - truth) <= step) ++good;
        }
    // Returns 0 instead of dividing by zero when every inner pixel was skipped, or when the
    // picture is no more than 30 pixels wide or high.
    return all ? double(good) / all : 0.0;
}

}  // namespace

TEST(StackRun, SampleSeriesGivesItsDepthSavesAndListsTheResult)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    SampleSeriesSettings set;
    set.width = 160;
    set.height = 120;
    set.frames = 8;
    const SampleScene scene = rendersamplescene(set);
    std::vector<std::string> list;
    // Each entry is marked with "[X] ". Other tests unmark an entry by setting character 1 to '_',
    // so the mark is that one character.
    for (int i = 0; i < 8; ++i) {
        mem.files[sampleframename(i)] = sampleframe(scene, i);
        list.push_back("[X] " + sampleframename(i));
    }
    // Asking for the depth map to be saved adds vnmap_sup1.jpg as a second saved file after the
    // stacked result.
    ws.auto_save_depthmap = true;
    const StackOutcome out = BnGoStackClick(ws, list, mem.hooks());

    ASSERT_TRUE(out.ran);
    EXPECT_EQ(out.frames_merged, 8);
    EXPECT_FALSE(out.stopped);
    // The sup1 part follows the noise setting: with noise "3" the later test expects
    // vnstkd_sup3_..., and here the default gives sup1.
    EXPECT_EQ(out.saved, (std::vector<std::string>{"vnstkd_sup1.jpg", "vnmap_sup1.jpg"}));
    // The saved files are put at the top of the list unmarked, so the result entry comes before
    // the map entry.
    EXPECT_EQ(list[0], "[_] vnstkd_sup1.jpg");
    EXPECT_EQ(list[1], "[_] vnmap_sup1.jpg");
    EXPECT_EQ(out.result_caption, "VELTRAN: R e s u l t  vnstkd_sup1.jpg");
    EXPECT_TRUE(ws.stack_prepared && ws.background_prepared && ws.result_ready && ws.depthmap_ready);
    EXPECT_EQ(ws.stacked_count, 8);
    EXPECT_EQ(ws.last_operation, 1);
    // mem.written holds each saved picture by name, so the files on disk are exactly the
    // workspace's result and depth map pictures.
    EXPECT_EQ(mem.written["vnstkd_sup1.jpg"], ws.bmp_result);
    EXPECT_EQ(mem.written["vnmap_sup1.jpg"], ws.bmp_depthmap);
    // Bottom entry first; the display-less run reads every frame once.
    ASSERT_EQ(mem.loads.size(), 8u);
    // Loading runs from the bottom of the list upward: frame 7 is read first and frame 0 last.
    EXPECT_EQ(mem.loads.front(), sampleframename(7));
    EXPECT_EQ(mem.loads.back(), sampleframename(0));
    // More than nine tenths of the scored inner pixels must lie within one focus step of the
    // scene's real depth.
    EXPECT_GT(depthAgreement(ws, scene), 0.9);
}

TEST(StackRun, FewerThanTwoMarkedDoesNothing)
{
    Workspace ws;
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 40, 30, 2);
    // Unmarking the second of two entries leaves a single marked frame, which is fewer than the
    // run needs, so it must return with ran false.
    list[1][1] = '_';
    const auto before = list;
    EXPECT_FALSE(BnGoStackClick(ws, list, mem.hooks()).ran);
    EXPECT_EQ(list, before);
    EXPECT_TRUE(mem.loads.empty());
    EXPECT_FALSE(ws.result_ready);
}

TEST(StackRun, UnmarkedEntriesArePassedOverAndDoNotCount)
{
    MemoryFiles mem;
    std::vector<std::string> plain = addSampleSeries(mem, 48, 40, 3);
    // The junk names are unmarked and are not in mem.files. The loads check below proves they are
    // never read.
    std::vector<std::string> mixed = {plain[0], "[_] junk1.jpg", plain[1], "[_] junk2.jpg", plain[2], "[_] junk3.jpg"};
    Workspace a, b;
    BnGoStackClick(quiet(a), plain, mem.hooks());
    // The loads are cleared so that only the second run's reads are compared.
    mem.loads.clear();
    BnGoStackClick(quiet(b), mixed, mem.hooks());
    // addSampleSeries names the frames f1, f2, f3 in list order, and loading goes bottom first, so
    // f3 is read first.
    EXPECT_EQ(mem.loads, (std::vector<std::string>{"f3.jpg", "f2.jpg", "f1.jpg"}));
    EXPECT_EQ(a.bmp_result, b.bmp_result);
    EXPECT_EQ(a.bmp_depthindex, b.bmp_depthindex);
}

TEST(StackRun, StopAfterThreeOfTenSavesThemAndTheNextGoReusesThem)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 10);
    int rounds = 0;
    // The stop is raised on the third call. The test expects this to end the run with three frames
    // merged, so the hook is reached once per merged frame.
    ws.host.process_events = [&] {
        if (++rounds == 3) ws.stop_requested = true;
    };
    const StackOutcome first = BnGoStackClick(ws, list, mem.hooks());
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.frames_merged, 3);
    EXPECT_EQ(mem.loads, (std::vector<std::string>{"f10.jpg", "f9.jpg", "f8.jpg"}));
    // A stopped run still saves its partial result. With the depth map save not set here, only the
    // stacked picture is written.
    EXPECT_EQ(first.saved, (std::vector<std::string>{"vnstkd_sup1.jpg"}));
    EXPECT_TRUE(ws.stack_prepared);
    const Image stopped = ws.bmp_result;

    // The next Go reads nothing and gives the same result from the same three frames.
    mem.loads.clear();
    // stack_prepared is still true after the stop, so this Go rebuilds the result from the kept
    // stacks and reads no frame.
    const StackOutcome again = BnGoStackClick(ws, list, mem.hooks());
    EXPECT_TRUE(mem.loads.empty());
    EXPECT_FALSE(again.stopped);
    EXPECT_EQ(ws.bmp_result, stopped);
    // Ten frames plus one result line: re-saving under the same name does not list the result a
    // second time.
    EXPECT_EQ(list.size(), 11u);  // the result is listed once

    // A per-frame setting clears the stacks: all ten frames are read.
    ws.stack_prepared = false;
    BnGoStackClick(ws, list, mem.hooks());
    EXPECT_EQ(mem.loads.size(), 10u);
    // Merging all ten frames gives a different picture from the three-frame stack.
    EXPECT_NE(ws.bmp_result, stopped);
}

TEST(StackRun, TestFourSavesFourSettingsFromOneLoadingPass)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 4);
    ws.stacking.test4 = true;
    ws.stacking.auto_enhance = true;
    int starts = 0;
    ws.host.progress_start = [&] { ++starts; };
    const StackOutcome out = BnGoStackClick(ws, list, mem.hooks());
    // test4 saves four results in the order fil9, fil5, sup6, sup1. Each save is inserted at the
    // top of the list, so the list shows them in reverse order.
    EXPECT_EQ(out.saved, (std::vector<std::string>{"vnstkd_fil9.jpg", "vnstkd_fil5.jpg", "vnstkd_sup6.jpg", "vnstkd_sup1.jpg"}));
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 4),
              (std::vector<std::string>{"[_] vnstkd_sup1.jpg", "[_] vnstkd_sup6.jpg", "[_] vnstkd_fil5.jpg", "[_] vnstkd_fil9.jpg"}));
    EXPECT_EQ(mem.loads.size(), 4u);
    // progress_start runs once per setting, but the frames are read only once: four loads for four
    // frames.
    EXPECT_EQ(starts, 4);
    // The panel is left as the last setting had it.
    EXPECT_EQ(ws.stacking.noise, "1");
    EXPECT_TRUE(ws.stacking.smart_filter);
    EXPECT_EQ(ws.stacking.fixed_filter, "5");
    // auto_enhance was switched on before the run but ends off, because the last setting tried
    // does not use it.
    EXPECT_FALSE(ws.stacking.auto_enhance);
    EXPECT_TRUE(ws.stacking.test4);
    EXPECT_EQ(mem.written["vnstkd_sup1.jpg"], ws.bmp_result);
}

TEST(StackRun, LastImageBackgroundIsTheBottomMostMarkedEntry)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 3);
    // Unmarking f3, the bottom entry, makes f2 the bottom-most marked frame. The LastImage
    // background must be f2 exactly.
    list[2][1] = '_';
    ws.background_mode = BackgroundMode::LastImage;
    const StackOutcome out = BnGoStackClick(ws, list, mem.hooks());
    EXPECT_EQ(ws.bmp_background, mem.files["f2.jpg"]);
    // The LastImage background adds _bglast to the saved name.
    EXPECT_EQ(out.saved.front(), "vnstkd_sup1_bglast.jpg");
}

TEST(StackRun, FramesOfAnotherSizeAreRefusedBeforeAnythingChanges)
{
    // Each case runs once with the probe hook and once without it.
    for (bool probe : {true, false}) {
        Workspace ws;
        quiet(ws);
        MemoryFiles mem;
        std::vector<std::string> list = addSampleSeries(mem, 48, 40, 3);
        mem.files["f2.jpg"] = Image(30, 20);
        StackHooks hooks = mem.hooks();
        // Without a probe, the size can only be found while loading. The same message and the same
        // untouched list and flags are still expected.
        if (!probe) hooks.probe = nullptr;
        const auto before = list;
        try {
            BnGoStackClick(ws, list, hooks);
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), probe ? "f2.jpg is 30 × 20 but the first frame is 48 × 40."
                                         : "f2.jpg is 30 × 20 but the first frame is 48 × 40.");
        }
        EXPECT_EQ(list, before);
        EXPECT_FALSE(ws.stack_prepared);
        EXPECT_FALSE(ws.result_ready);
        // Only with a probe is the refusal made before any frame is read or any stack picture is
        // allocated.
        if (probe) {
            EXPECT_TRUE(mem.loads.empty());
            EXPECT_TRUE(ws.bmp_stack_mid.empty());
        }
    }
}

TEST(StackRun, UnreadableFilesAreLeftOutAndNamed)
{
    for (bool probe : {true, false}) {
        Workspace ws;
        quiet(ws);
        MemoryFiles mem;
        std::vector<std::string> list = addSampleSeries(mem, 48, 40, 3);
        // Neither broken.jpg nor gone.tif exists in mem.files, so both fail to read while the
        // three real frames merge.
        list.insert(list.begin() + 1, "[X] broken.jpg");
        list.push_back("[X] gone.tif");
        StackHooks hooks = mem.hooks();
        if (!probe) hooks.probe = nullptr;
        const StackOutcome out = BnGoStackClick(ws, list, hooks);
        EXPECT_EQ(out.frames_merged, 3);
        const SkippedFile broken{"broken.jpg", "not a picture"}, gone{"gone.tif", "not a picture"};
        // With a probe, the failures are named in list order from the top. Without one, they are
        // named in loading order from the bottom, so gone.tif comes first.
        EXPECT_EQ(out.left_out, (probe ? std::vector{broken, gone} : std::vector{gone, broken}));
        EXPECT_EQ(out.message(), probe ? "These files could not be read and were left out of the stack: "
                                         "broken.jpg (not a picture); gone.tif (not a picture)."
                                       : "These files could not be read and were left out of the stack: "
                                         "gone.tif (not a picture); broken.jpg (not a picture).");
        EXPECT_EQ(out.saved.size(), 1u);
        // stacked_count counts all five marked entries, including the two unreadable ones, while
        // frames_merged counts only the three that were read.
        EXPECT_EQ(ws.stacked_count, 5);
    }
    StackOutcome one;
    one.left_out = {{"a.jpg", "the file is truncated"}};
    // A single skipped file gets the singular sentence, with its reason in brackets.
    EXPECT_EQ(one.message(), "a.jpg could not be read (the file is truncated) and was left out of the stack.");
}

TEST(StackRun, NoiseOneKeepsPatchesOutButNamesThem)
{
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 3);
    Workspace plain, patched;
    BnGoStackClick(quiet(plain), list, mem.hooks());
    patched.stacking.patches = "-3";
    const StackOutcome out = BnGoStackClick(quiet(patched), list, mem.hooks());
    // With noise "1", patches "-3" changes only the file name, through the _pa-3 suffix. The depth
    // index stays equal to the plain run's.
    EXPECT_EQ(out.saved.front(), "vnstkd_sup1_pa-3.jpg");
    EXPECT_EQ(plain.bmp_depthindex, patched.bmp_depthindex);
    // With noise 2 the patches are reshaped.
    Workspace noisy, reshaped;
    noisy.stacking.noise = "2";
    reshaped.stacking.noise = "2";
    reshaped.stacking.patches = "-3";
    BnGoStackClick(quiet(noisy), list, mem.hooks());
    BnGoStackClick(quiet(reshaped), list, mem.hooks());
    // With noise "2" the same patches setting does change the depth index.
    EXPECT_NE(noisy.bmp_depthindex, reshaped.bmp_depthindex);
}

TEST(StackRun, ExportedStepsAreTheStackSoFar)
{
    Workspace ws;
    quiet(ws);
    ws.current_folder = "/pics/";
    // export_steps writes a BMP into current_folder after each merged frame, numbered from 001
    // with three digits.
    ws.export_steps = true;
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 3);
    const StackOutcome out = BnGoStackClick(ws, list, mem.hooks());
    EXPECT_EQ(out.step_files, (std::vector<std::string>{"/pics/step_001.bmp", "/pics/step_002.bmp", "/pics/step_003.bmp"}));
    // The last step is the final mid stack. The first step, holding one frame, differs from it.
    EXPECT_EQ(mem.written["/pics/step_003.bmp"], ws.bmp_stack_mid);
    EXPECT_NE(mem.written["/pics/step_001.bmp"], ws.bmp_stack_mid);
}

TEST(StackRun, FinalStageSettingsReuseTheFramesAndMatchAFreshRun)
{
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 64, 48, 5);
    // The noise suppression also sets the top-three threshold of the loading pass, so it is
    // the same in both; everything else changes after loading.
    auto finalStage = [](StackingSettings& s) {
        // Every line in finalStage changes only a setting applied after loading, so a re-run can
        // reuse the stacks.
        s.patches = "2";
        s.smart_filter = false;
        s.fixed_filter = "7";
        s.filter_setting = 7;
        s.weighted_percent = 40;
        s.auto_enhance = true;
    };
    Workspace reused;
    reused.stacking.noise = "3";
    BnGoStackClick(quiet(reused), list, mem.hooks());
    finalStage(reused.stacking);
    mem.loads.clear();
    // Twice, so a second re-run sees the stacks exactly as the loading pass left them.
    BnGoStackClick(reused, list, mem.hooks());
    const StackOutcome out = BnGoStackClick(reused, list, mem.hooks());
    EXPECT_TRUE(mem.loads.empty());
    // Each final-stage setting shows in the name: sup3 for noise, pa2 for patches, fil7 for the
    // fixed filter, wav40 for the weighted average and en for enhancement.
    EXPECT_EQ(out.saved.front(), "vnstkd_sup3_pa2_fil7_wav40_en.jpg");

    Workspace fresh;
    fresh.stacking.noise = "3";
    finalStage(fresh.stacking);
    BnGoStackClick(quiet(fresh), list, mem.hooks());
    // Reusing the stacks must give the same result, depth index and depth map as loading afresh
    // with the same settings.
    EXPECT_EQ(reused.bmp_result, fresh.bmp_result);
    EXPECT_EQ(reused.bmp_depthindex, fresh.bmp_depthindex);
    EXPECT_EQ(reused.bmp_depthmap, fresh.bmp_depthmap);
}

TEST(StackRun, WeightedAverageHundredIsTheTopThreeStack)
{
    Workspace ws;
    quiet(ws);
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 3);
    ws.stacking.weighted_percent = 100;
    BnGoStackClick(ws, list, mem.hooks());
    // With the weighted average at 100 %, the result is exactly the weighted stack.
    EXPECT_EQ(ws.bmp_result, ws.bmp_weighted);
}

TEST(StackRun, SingleRunWritesTheSameFilesAndLeavesOutWhatOnlyAReRunUses)
{
    MemoryFiles mem;
    const std::vector<std::string> series = addSampleSeries(mem, 64, 48, 5);
    struct Case {
        int weighted;
        bool saveMap;
    };
    // The cases cover no weighted average, part and all weighted, each with and without saving the
    // depth map.
    for (const Case c : {Case{0, false}, Case{0, true}, Case{40, false}, Case{100, true}}) {
        SCOPED_TRACE(::testing::Message() << "weighted " << c.weighted << ", save map " << c.saveMap);
        auto run = [&](Workspace& ws, bool single) {
            quiet(ws);
            ws.stacking.noise = "3";
            ws.stacking.patches = "-2";
            ws.stacking.weighted_percent = c.weighted;
            ws.auto_save_depthmap = c.saveMap;
            std::vector<std::string> list = series;
            StackHooks hooks = mem.hooks();
            hooks.single_run = single;
            // written is cleared before each run, so the returned map holds only that run's saved
            // files.
            mem.written.clear();
            BnGoStackClick(ws, list, hooks);
            return mem.written;
        };
        Workspace full, single;
        const auto expected = run(full, false);
        // The single run must write byte-identical files under the same names as the full run.
        EXPECT_EQ(run(single, true), expected);
        EXPECT_EQ(single.bmp_result, full.bmp_result);
        EXPECT_EQ(single.bmp_depthindex, full.bmp_depthindex);
        // A single run keeps the weighted stack only when some weighting is asked for, and the
        // depth map only when it is saved.
        EXPECT_EQ(single.bmp_weighted.empty(), c.weighted == 0);
        EXPECT_EQ(single.bmp_depthmap.empty(), !c.saveMap);
        EXPECT_EQ(single.depthmap_ready, c.saveMap);
        // The loading and per-scale pictures that only a later re-run would use are left empty
        // after a single run.
        EXPECT_TRUE(single.bmp_load.empty() && single.bmp_stack_mid.empty() && single.bmp_score_fine.empty());
        EXPECT_TRUE(single.bmp_mean.empty() && !single.bmp_darkest.empty());  // the mix of darkest and brightest
        EXPECT_FALSE(full.bmp_weighted.empty() || full.bmp_depthmap.empty() || full.bmp_load.empty());
        // Only the loading pass reads the top three scores.
        EXPECT_TRUE(single.bmp_top3.empty() && full.bmp_top3.empty());
    }
}

TEST(StackRun, InvalidSettingsAreRefusedBeforeAnythingChanges)
{
    // The last case fails only because prefer_high makes the preference value be read. The
    // preference test shows the value is ignored while no box is ticked.
    struct { const char* noise; const char* patches; int weighted; bool high; const char* pref; const char* message; } cases[] = {
        {"1x", "0", 0, false, "30", "'1x' is not a valid integer value"},
        {"5", "-a", 0, false, "30", "'-a' is not a valid integer value"},
        {"1", "0", 101, false, "30", "The weighted average must lie between 0 and 100 %."},
        {"1", "0", 0, true, "thirty", "'thirty' is not a valid floating point value"},
    };
    for (auto c : cases) {
        Workspace ws;
        MemoryFiles mem;
        std::vector<std::string> list = addSampleSeries(mem, 48, 40, 2);
        ws.stacking.noise = c.noise;
        ws.stacking.patches = c.patches;
        ws.stacking.weighted_percent = c.weighted;
        ws.stacking.prefer_high = c.high;
        ws.stacking.preference = c.pref;
        try {
            BnGoStackClick(ws, list, mem.hooks());
            ADD_FAILURE() << c.message;
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Each refusal comes before any frame is read and before the list gains a result line.
        EXPECT_TRUE(mem.loads.empty());
        EXPECT_EQ(list.size(), 2u);
    }
}

TEST(StackRun, BatchResultsGoToTheUpperFolderWithNumberAndName)
{
    Workspace ws;
    quiet(ws);
    ws.batch_running = true;
    ws.batch_folder_number = 7;
    ws.current_folder = "/up/sub7/";
    ws.batch_parent_folder = "/up/";
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 2);
    const StackOutcome out = BnGoStackClick(ws, list, mem.hooks());
    // In a batch, the name starts with the folder number padded to two digits, 07, followed by vn_
    // and the top frame's name, f1.
    EXPECT_EQ(out.saved.front(), "07vn_f1stkd_sup1.jpg");
    // The batch run moves current_folder to the parent, where the result is saved.
    EXPECT_EQ(ws.current_folder, "/up/");
}

TEST(StackRun, DisplayHooksSeeTheRunWithoutChangingIt)
{
    MemoryFiles mem;
    std::vector<std::string> list = addSampleSeries(mem, 48, 40, 3);
    Workspace headless;
    BnGoStackClick(quiet(headless), list, mem.hooks());

    Workspace shown;
    quiet(shown);
    std::vector<std::string> captions;
    int pictures = 0, windows = 0;
    std::string overlayText;
    StackHooks hooks = mem.hooks();
    hooks.show_result_window = [&] { ++windows; };
    hooks.show_result = [&](const Image&) { ++pictures; };
    hooks.result_caption = [&](const std::string& c) { captions.push_back(c); };
    // The overlay hook must receive the workspace's own bmp_overlay picture, not a copy.
    hooks.show_overlay = [&](const Image& img, const std::string& text) {
        overlayText = text;
        EXPECT_EQ(&img, &shown.bmp_overlay);
    };
    mem.loads.clear();
    std::vector<std::string> list2 = list;
    BnGoStackClick(shown, list2, hooks);
    // With display hooks set, the top marked frame f1 is read first, unlike the bottom-first order
    // of the headless run.
    EXPECT_EQ(mem.loads.front(), "f1.jpg");  // the first marked frame appears at the start
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(pictures, 1 + 3 + 1);  // first frame, each merged frame, the result
    EXPECT_EQ(captions, (std::vector<std::string>{"VELTRAN: Stacking in progress...", "VELTRAN: R e s u l t  vnstkd_sup1.jpg"}));
    EXPECT_EQ(overlayText, " Overlay: Stacked image + depth map ");
    // The display hooks only watch: the result and depth index must equal the headless run's.
    EXPECT_EQ(shown.bmp_result, headless.bmp_result);
    EXPECT_EQ(shown.bmp_depthindex, headless.bmp_depthindex);
}

TEST(StackRun, LargeFramesGetHalfSizeMapsUnlessSlowAndFine)
{
    MemoryFiles mem;
    // Frames of 1600 × 1400 are large enough for the run to build some maps at half size.
    std::vector<std::string> list = addSampleSeries(mem, 1600, 1400, 2);
    Workspace fast, slow;
    slow.slow_fine = true;
    BnGoStackClick(quiet(fast), list, mem.hooks());
    BnGoStackClick(quiet(slow), list, mem.hooks());
    // The fast run's darkest map is half width, 800. With slow_fine it stays at the full 1600.
    EXPECT_EQ(fast.bmp_darkest.width(), 800);
    EXPECT_EQ(slow.bmp_darkest.width(), 1600);
    // The background stays at full frame size even in the fast run.
    EXPECT_EQ(fast.bmp_background.width(), 1600);
    EXPECT_EQ(fast.bmp_background.height(), 1400);
    // The half-size maps change the stacked result, so the fast and slow results differ.
    EXPECT_NE(fast.bmp_result, slow.bmp_result);
}
