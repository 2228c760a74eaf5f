// veltran-stack --subfolders: the batch over the subfolders of a folder, one subfolder of it
// alone, and the same batch spread over processes (--jobs, GNU parallel) giving the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "cli/cli_support.h"

namespace fs = std::filesystem;
using veltran::testing::CliResult;
using veltran::testing::CliTest;
using veltran::testing::slurp;

namespace {

// Fixture for the subfolder batch; each helper makes its pictures by running the program itself
// with --make-sample, so the tests read back exactly the files the program wrote.
class VeltranStackSubfolders : public CliTest {
protected:
    // Wraps a path in single quotes so that run's command line keeps a path as one argument.
    std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }
    // A sample series of `frames` frames in `folder`.
    void sample(const fs::path& folder, int frames = 3, const std::string& size = "32x24")
    {
        const CliResult r = run("--make-sample " + q(folder) + " --frames " + std::to_string(frames) + " --size " + size);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // An upper folder: b, A and c stack; c also holds a vn file and a text file; d has frames of
    // two sizes; e holds a file that is no picture under a picture's name.
    fs::path batchFolder(const std::string& name)
    {
        const fs::path up = dir_ / name;
        // A, b and c each get three 32 × 24 frames, so those three subfolders stack without
        // trouble.
        for (const char* d : {"b", "A", "c"}) sample(up / d);
        std::ofstream(up / "c" / "vnx.jpg") << "an earlier result";
        std::ofstream(up / "c" / "notes.txt") << "focus 0.1 mm";
        sample(up / "d", 2);
        // The 40 × 30 frames are made in a folder of their own, so that d ends up with two 32 × 24
        // frames followed by one 40 × 30 frame, which is what makes d fail.
        sample(dir_ / "big", 3, "40x30");
        fs::copy_file(dir_ / "big" / "sample_03.jpg", up / "d" / "sample_03.jpg");
        fs::create_directories(up / "e");
        // e gets two good frames plus bad.jpg, so it still stacks but reports a file left out.
        fs::copy_file(up / "A" / "sample_01.jpg", up / "e" / "sample_01.jpg");
        fs::copy_file(up / "A" / "sample_02.jpg", up / "e" / "sample_02.jpg");
        std::ofstream(up / "e" / "bad.jpg") << "not a picture";
        return up;
    }
    // The files the batch wrote into the upper folder, with their bytes.
    static std::map<std::string, std::string> results(const fs::path& up)
    {
        // Only regular files directly in the upper folder are taken; the subfolders and their
        // files are passed over. Keying by name in a std::map means that two folders compare equal
        // whatever order the directory lists them in.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(up))
            if (e.is_regular_file()) out[e.path().filename().string()] = slurp(e.path());
        return out;
    }
};

// The stderr expected from a whole batch over batchFolder, whether it runs in one process or under
// --jobs: d is passed over and e is stacked without bad.jpg.
const char* const kBatchMessage =
    "veltran-stack: One subfolder could not be stacked and was passed over:\n"
    "d: sample_03.jpg is 40 × 30 but the first frame is 32 × 24.\n\n"
    "In one subfolder files were left out of the stack:\n"
    "e: bad.jpg could not be read (the file is not a JPEG picture) and was left out of the stack.\n";

}  // namespace

// The options are checked before the folder is looked at. d does not exist here, yet these cases
// exit 2 with a usage line, whereas a missing folder on its own exits 1, as shown below.
TEST_F(VeltranStackSubfolders, BadUsageExitsTwo)
{
    struct { const char* args; const char* err; } cases[] = {
        {"--subfolders d a.jpg", "--subfolders takes no picture files"},
        {"--jobs 2 a.jpg b.jpg", "--jobs goes with --subfolders"},
        {"--only x a.jpg b.jpg", "--only goes with --subfolders"},
        {"--subfolders d --only a/b", "--only names one subfolder of the upper folder, without a folder delimiter"},
        {"--subfolders d --only ..", "--only names one subfolder of the upper folder, without a folder delimiter"},
        {"--subfolders d --only a --jobs 2", "--only stacks one subfolder; --jobs goes with the whole batch"},
        {"--subfolders d --list --jobs 2", "--list stacks nothing; it takes no --only or --jobs"},
        {"--subfolders d --jobs 0", "--jobs needs a whole number from 1 to 256, not \"0\""},
        {"--subfolders d --view3d", "--view3d does not go with --subfolders"},
        {"--subfolders d --output-dir x", "--output-dir does not go with --subfolders"},
        {"--subfolders d --method colour --target 1,2,3", "--method colour does not go with --subfolders"},
    };
    for (auto c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, std::string("veltran-stack: ") + c.err + "\n") << c.args;
    }
    const CliResult missing = run("--subfolders " + q(dir_ / "none"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "veltran-stack: The folder " + (dir_ / "none").string() + " does not exist.\n");
}

TEST_F(VeltranStackSubfolders, EverySubfolderIsOneStackNamedByItsNumber)
{
    const fs::path up = batchFolder("up");
    const CliResult list = run("--subfolders " + q(up) + " --list");
    // Subfolders are listed with case ignored (A before b), and that order gives each one its
    // number.
    EXPECT_EQ(list.out, "A\nb\nc\nd\ne\n");

    const CliResult r = run("--quiet --subfolders " + q(up));
    // Exit 4 means the batch finished but passed over a subfolder. With --quiet, stdout holds only
    // the written paths.
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_EQ(r.err, kBatchMessage);
    // Each printed path is the upper folder with a trailing separator followed by the file name.
    const std::string u = (up / "").string();
    // Each result is named by its subfolder's two-digit place in the list: A=01, b=02, c=03, e=05.
    // d would be 04 and writes nothing. e's result is named after bad.jpg, the first of its files
    // by name, even though that file was left out.
    EXPECT_EQ(r.out, u + "01vn_sample_01stkd_sup1.jpg\n" + u + "02vn_sample_01stkd_sup1.jpg\n" + u +
                         "03vn_sample_01stkd_sup1.jpg\n" + u + "05vn_badstkd_sup1.jpg\n");

    // Only the pictures of c were stacked: the same picture as the three frames stacked alone.
    const fs::path alone = dir_ / "alone";
    fs::create_directories(alone);
    // --original-name produces the batch's file name without its number prefix. Equal bytes show
    // that vnx.jpg and notes.txt in c were not taken as frames.
    const CliResult one = run("--original-name --output-dir " + q(alone) + " " + q(up / "c" / "sample_01.jpg") + " " +
                              q(up / "c" / "sample_02.jpg") + " " + q(up / "c" / "sample_03.jpg"));
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(slurp(alone / "vn_sample_01stkd_sup1.jpg"), slurp(up / "03vn_sample_01stkd_sup1.jpg"));

    // One subfolder alone keeps its number in the batch.
    fs::remove(up / "02vn_sample_01stkd_sup1.jpg");
    const CliResult b = run("--quiet --subfolders " + q(up) + " --only b --depthmap");
    EXPECT_EQ(b.code, 0) << b.err;
    EXPECT_EQ(b.out, u + "02vn_sample_01stkd_sup1.jpg\n" + u + "02vn_sample_01map_sup1.jpg\n");
    // A lone subfolder reports without the batch wording. A failing subfolder exits 1, a stack
    // with a file left out exits 3, and an unknown name exits 1.
    struct { const char* only; int code; std::string err; } cases[] = {
        {"d", 1, "veltran-stack: d: sample_03.jpg is 40 × 30 but the first frame is 32 × 24.\n"},
        {"e", 3, "veltran-stack: e: bad.jpg could not be read (the file is not a JPEG picture) and was left out of the stack.\n"},
        {"zz", 1, "veltran-stack: " + up.string() + " has no subfolder zz to stack.\n"},
    };
    for (const auto& c : cases) {
        const CliResult o = run("--quiet --subfolders " + q(up) + " --only " + c.only);
        EXPECT_EQ(o.code, c.code) << c.only;
        EXPECT_EQ(o.err, c.err) << c.only;
    }
}

// The same batch runs three ways on identical copies: one process, --jobs 2, and GNU parallel
// driving one --only run per subfolder. The folders must end up holding the same result files.
TEST_F(VeltranStackSubfolders, ProcessesSideBySideWriteTheSameFiles)
{
    const fs::path one = batchFolder("one");
    // The copies are made before any run, so they start without results.
    fs::copy(one, dir_ / "jobs", fs::copy_options::recursive);
    fs::copy(one, dir_ / "gnu", fs::copy_options::recursive);

    const CliResult seq = run("--quiet --subfolders " + q(one));
    const CliResult jobs = run("--quiet --subfolders " + q(dir_ / "jobs") + " --jobs 2");
    EXPECT_EQ(jobs.code, seq.code);
    EXPECT_EQ(jobs.err, kBatchMessage);
    const auto expected = results(one);
    // Four results: A, b, c and e.
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(results(dir_ / "jobs"), expected);

    // Only the GNU parallel part is skipped when that tool is missing; the checks made above still
    // count.
    if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel is not installed";
    const std::string self = q(program_);
    const std::string gnu = q(dir_ / "gnu");
    // The --list output feeds parallel one subfolder name per line, and {} becomes each name. Each
    // process therefore stacks one subfolder and must still write that subfolder's batch number.
    // Its output and exit status are thrown away, and only the files are compared.
    const std::string cmd = self + " --subfolders " + gnu + " --list | parallel --will-cite -j 2 " + self +
                            " --quiet --subfolders " + gnu + " --only {} >/dev/null 2>&1";
    std::system(cmd.c_str());
    EXPECT_EQ(results(dir_ / "gnu"), expected);
    // Nothing else, such as a half-written temporary file, is left in any folder.
    for (const char* d : {"one", "jobs", "gnu"})
        for (const auto& e : fs::directory_iterator(dir_ / d))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}
