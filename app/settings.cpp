// Reading and writing "veltran.ini".
#include "app/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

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
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&f);
    return in.readLine();
}

bool writeLastFolder(const QString& settingsPath, const QString& folder)
{
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    QSaveFile f(settingsPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    const QByteArray line = folder.toUtf8() + '\n';
    if (f.write(line) != line.size()) return false;
    return f.commit();
}

}  // namespace veltran
