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
    const QString besideProgram = QCoreApplication::applicationDirPath() + "/veltran.ini";
    const QFileInfo dir(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(besideProgram) ? QFileInfo(besideProgram).isWritable() : dir.isWritable())
        return besideProgram;
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) config = QDir::homePath() + "/.config";
    return config + "/veltran/veltran.ini";
}

QString readLastFolder(const QString& settingsPath)
{
    QFile f(settingsPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray head = f.read(qint64(kSettingsReadLimit));
    return QString::fromStdString(firstSettingsLine(std::string_view(head.constData(), std::size_t(head.size()))));
}

namespace {

// The lines below the first, each with its line break.
QByteArray linesBelowFirst(const QString& settingsPath)
{
    QFile f(settingsPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QByteArray all = f.readAll();
    const qsizetype end = all.indexOf('\n');
    return end < 0 ? QByteArray() : all.mid(end + 1);
}

}  // namespace

bool writeLastFolder(const QString& settingsPath, const QString& folder)
{
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    QByteArray text = folder.toUtf8() + '\n';
    text += linesBelowFirst(settingsPath);
    if (!text.endsWith('\n')) text += '\n';
    QSaveFile f(settingsPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    if (f.write(text) != text.size()) return false;
    return f.commit();
}

namespace {

// The value of the first "key=" line below the first line; empty when there is none.
QByteArray settingValue(const QString& settingsPath, const QByteArray& key)
{
    const QList<QByteArray> lines = linesBelowFirst(settingsPath).split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith(key + "=")) return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

}  // namespace

int readThreads(const QString& settingsPath)
{
    bool ok = false;
    const int n = settingValue(settingsPath, "threads").toInt(&ok);
    return ok && n >= 1 && n <= 256 ? n : 0;
}

bool readStripMetadata(const QString& settingsPath) { return settingValue(settingsPath, "metadata") == "strip"; }

bool writeStripMetadata(const QString& settingsPath, bool strip)
{
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    QByteArray text = readLastFolder(settingsPath).toUtf8() + '\n';
    for (const QByteArray& line : linesBelowFirst(settingsPath).split('\n'))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith("metadata=")) text += line + '\n';
    text += strip ? "metadata=strip\n" : "metadata=keep\n";
    QSaveFile f(settingsPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    if (f.write(text) != text.size()) return false;
    return f.commit();
}

}  // namespace veltran
