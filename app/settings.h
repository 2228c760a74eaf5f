// The one remembered setting: the last image folder, first line of "veltran.ini".
#pragma once

#include <QString>

namespace veltran {

// "veltran.ini" beside the program when that folder is writable (a portable install keeps
// its setting with it), otherwise in the user's configuration folder.
QString defaultSettingsPath();

// First line of the settings file, or empty when there is none.
QString readLastFolder(const QString& settingsPath);
// Creates or truncates the file with exactly one line. Returns false when it cannot be written
// (the folder is then simply not remembered; nothing else depends on it).
bool writeLastFolder(const QString& settingsPath, const QString& folder);

}  // namespace veltran
