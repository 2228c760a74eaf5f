// The remembered settings in "veltran.ini": the last image folder on its first line, and
// lines "key=value" below it that the user may add by hand ("threads=N": the threads a stacking
// run works on, 0 or none for every core) or that an option writes ("metadata=strip": results
// are written without the camera data of their frames).
#pragma once

#include <QString>

namespace veltran {

// "veltran.ini" beside the program when that folder is writable (a portable install keeps
// its setting with it), otherwise in the user's configuration folder.
QString defaultSettingsPath();

// First line of the settings file, or empty when there is none.
QString readLastFolder(const QString& settingsPath);
// Writes the folder as the file's first line, keeping the lines below it (creating the file
// with that one line when there is none). Returns false when it cannot be written (the folder
// is then simply not remembered; nothing else depends on it).
bool writeLastFolder(const QString& settingsPath, const QString& folder);

// The "threads=N" line's N (1..256); 0 (every core) when there is no such line or its number
// is not one of those.
int readThreads(const QString& settingsPath);

// Whether the file holds "metadata=strip".
bool readStripMetadata(const QString& settingsPath);
// Sets the "metadata=" line ("strip" or "keep"), keeping every other line. False when the file
// cannot be written.
bool writeStripMetadata(const QString& settingsPath, bool strip);

}  // namespace veltran
