// Reading and writing "veltran.ini".
#include "app/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/settings_text.h"

namespace veltran {

QString defaultSettingsPath()
{
    // When the file already exists beside the program, that file's own writability decides;
    // otherwise the program folder's does. So a read-only file in a writable folder sends the
    // settings to the configuration folder.
    const QString besideProgram = QCoreApplication::applicationDirPath() + "/veltran.ini";
    const QFileInfo dir(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(besideProgram) ? QFileInfo(besideProgram).isWritable() : dir.isWritable())
        return besideProgram;
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Falls back to "~/.config" when Qt reports no generic configuration location.
    if (config.isEmpty()) config = QDir::homePath() + "/.config";
    return config + "/veltran/veltran.ini";
}

QString readLastFolder(const QString& settingsPath)
{
    QFile f(settingsPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The file is opened in binary mode and read only up to kSettingsReadLimit bytes;
    // firstSettingsLine itself drops a leading byte-order mark and a trailing carriage return.
    const QByteArray head = f.read(qint64(kSettingsReadLimit));
    return QString::fromStdString(firstSettingsLine(std::string_view(head.constData(), std::size_t(head.size()))));
}

namespace {

// The lines below the first, each with its line break.
QByteArray linesBelowFirst(const QString& settingsPath)
{
    QFile f(settingsPath);
    // Text mode turns CRLF into LF on reading. A file without any line feed has nothing below its
    // first line and gives an empty result.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QByteArray all = f.readAll();
    const qsizetype end = all.indexOf('\n');
    return end < 0 ? QByteArray() : all.mid(end + 1);
}

}  // namespace

bool writeLastFolder(const QString& settingsPath, const QString& folder)
{
    // Creates the configuration folder, which need not exist yet when the path comes from
    // defaultSettingsPath.
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    QByteArray text = folder.toUtf8() + '\n';
    // The old lines are read before QSaveFile opens the file, and QSaveFile replaces it only on
    // commit(). A failed or short write therefore leaves the previous file in place.
    text += linesBelowFirst(settingsPath);
    if (!text.endsWith('\n')) text += '\n';
    QSaveFile f(settingsPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    if (f.write(text) != text.size()) return false;
    return f.commit();
}

int readThreads(const QString& settingsPath)
{
    const QList<QByteArray> lines = linesBelowFirst(settingsPath).split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("threads=")) continue;
        bool ok = false;
        const int n = line.mid(8).trimmed().toInt(&ok);
        // Only the first "threads=" line counts. "threads= 8 " gives 8, while "threads=300" or
        // "threads=all" gives 0 even if a valid line follows.
        return ok && n >= 1 && n <= 256 ? n : 0;
    }
    return 0;
}

bool readStripMetadata(const QString& settingsPath)
{
    for (const QByteArray& raw : linesBelowFirst(settingsPath).split('\n')) {
        const QByteArray line = raw.trimmed();
        // The first "metadata=" line decides; "metadata=keep" or any value other than "strip"
        // gives false.
        if (line.startsWith("metadata=")) return line.mid(9).trimmed() == "strip";
    }
    return false;
}

QString readSiteAddress(const QString& settingsPath)
{
    const QList<QByteArray> lines = linesBelowFirst(settingsPath).split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("site=")) return QString::fromUtf8(line.mid(5).trimmed());
    }
    return {};
}

AlignMethod readAlignMethod(const QString& settingsPath)
{
    for (const QByteArray& raw : linesBelowFirst(settingsPath).split('\n')) {
        const QByteArray line = raw.trimmed();
        // The first "align=" line decides; any value but "precise" is classic.
        if (line.startsWith("align=")) return line.mid(6).trimmed() == "precise" ? AlignMethod::Precise : AlignMethod::Classic;
    }
    return AlignMethod::Classic;
}

bool writeSetting(const QString& settingsPath, const QString& key, const QString& value)
{
    QByteArray first;
    {
        QFile f(settingsPath);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QByteArray all = f.readAll();
            const qsizetype end = all.indexOf('\n');
            // With no readable file the first line stays empty, so the written text begins with an
            // empty folder line.
            first = end < 0 ? all : all.left(end);
        }
    }
    const QByteArray prefix = key.toUtf8() + '=';
    QByteArray text = first + '\n';
    // Blank lines and every line starting with "key=" are dropped and the new line is appended, so
    // the key moves to the end. Writing align=precise over "D:/img\nalign=classic\nthreads=4\n"
    // yields "D:/img\nthreads=4\nalign=precise\n".
    for (const QByteArray& line : linesBelowFirst(settingsPath).split('\n'))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(prefix)) text += line + '\n';
    text += prefix + value.toUtf8() + '\n';
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    QSaveFile f(settingsPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    if (f.write(text) != text.size()) return false;
    return f.commit();
}

}  // namespace veltran
