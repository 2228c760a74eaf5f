// veltran.ini: the last folder on the first line, written without losing the lines below it,
// and the thread count a user may put there.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/settings.h"

using namespace veltran;

namespace {

// Writes the given text as the whole settings file in the folder and returns its path.
QString withText(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.path() + "/veltran.ini";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Returns the whole file as raw bytes, so line ends and a missing last newline can be compared
// exactly.
QByteArray textOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(Settings, TheThreadsLineGivesItsCountElseEveryCore)
{
    struct Case {
        QByteArray text;
        int threads;
    };
    // The threads line is read only below the first line, with spaces trimmed and other keys
    // skipped. 1 to 256 is taken as given. 0, 300 or a non-number gives 0, which the test name
    // reads as every core.
    const Case cases[] = {
        {"/photos/\nthreads=2\n", 2},
        {"/photos/\n  threads= 1 \n", 1},
        {"/photos/\nother=5\nthreads=256", 256},
        {"/photos/\n", 0},
        {"threads=3\n", 0},  // the first line is the folder
        {"/photos/\nthreads=0\n", 0},
        {"/photos/\nthreads=300\n", 0},
        {"/photos/\nthreads=two\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QTemporaryDir dir;
        EXPECT_EQ(readThreads(withText(dir, c.text)), c.threads);
    }
    // A file that does not exist also gives 0.
    QTemporaryDir none;
    EXPECT_EQ(readThreads(none.path() + "/veltran.ini"), 0);
}

TEST(Settings, WritingTheFolderKeepsTheLinesBelowIt)
{
    QTemporaryDir dir;
    const QString path = withText(dir, "/old/\nthreads=2\n");
    // Only the first line is replaced, and the threads line below it stays as it was.
    ASSERT_TRUE(writeLastFolder(path, "/new/"));
    EXPECT_EQ(textOf(path), "/new/\nthreads=2\n");
    EXPECT_EQ(readLastFolder(path), "/new/");
    EXPECT_EQ(readThreads(path), 2);

    // The sub folder does not exist yet. The write still succeeds and creates a file holding just
    // the folder line.
    const QString fresh = dir.path() + "/sub/veltran.ini";
    ASSERT_TRUE(writeLastFolder(fresh, "/photos/"));
    EXPECT_EQ(textOf(fresh), "/photos/\n");
}

TEST(Settings, TheAlignmentMethodIsWrittenBelowTheFolderAndReadBack)
{
    QTemporaryDir dir;
    const QString path = withText(dir, "/photos/\nthreads=2\nalign=classic\n");
    // The align line is found below the folder and the threads line.
    EXPECT_EQ(readAlignMethod(path), AlignMethod::Classic);
    // The align line is rewritten where it stands, and the lines above it are kept.
    ASSERT_TRUE(writeSetting(path, "align", "precise"));
    EXPECT_EQ(textOf(path), "/photos/\nthreads=2\nalign=precise\n");
    EXPECT_EQ(readAlignMethod(path), AlignMethod::Precise);
    EXPECT_EQ(readLastFolder(path), "/photos/");

    // No file yet: an empty folder line above the setting.
    const QString fresh = dir.path() + "/sub/veltran.ini";
    // A missing file reads as the classic method.
    EXPECT_EQ(readAlignMethod(fresh), AlignMethod::Classic);
    ASSERT_TRUE(writeSetting(fresh, "align", "precise"));
    // An empty first line stands for the folder, so the setting does not take the folder's place.
    EXPECT_EQ(textOf(fresh), "\nalign=precise\n");
    EXPECT_EQ(readLastFolder(fresh), "");
}

TEST(Settings, TheMetadataLineSaysWhetherResultsGoWithoutCameraData)
{
    QTemporaryDir dir;
    const QString path = withText(dir, "/photos/\nthreads=2\nmetadata=keep\n");
    // "keep" means the metadata is not stripped.
    EXPECT_FALSE(readStripMetadata(path));
    ASSERT_TRUE(writeSetting(path, "metadata", "strip"));
    EXPECT_EQ(textOf(path), "/photos/\nthreads=2\nmetadata=strip\n");
    EXPECT_TRUE(readStripMetadata(path));
    // A metadata line on the first line is read as the folder, so stripping stays off.
    EXPECT_FALSE(readStripMetadata(withText(dir, "metadata=strip\n")));  // the first line is the folder
}
