// The remembered settings in "veltran.ini": the last image folder on its first line, and
// lines "key=value" below it: "threads=N" (the threads a stacking run works on, 0 or none for
// every core; added by hand), "site=ADDRESS" (the program's web site; added by hand),
// "align=classic|precise" (the Options menu's "[Alignment]") and "metadata=strip|keep" (the
// Options menu's "[Camera data in results]").
#pragma once

#include <QString>

#include "engine/workspace.h"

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

// The "site=ADDRESS" line's address, or empty when there is none.
QString readSiteAddress(const QString& settingsPath);

// The "align=" line: precise for "align=precise", classic otherwise.
AlignMethod readAlignMethod(const QString& settingsPath);

// Sets the "key=value" line below the first line (replacing one with the same key), keeping
// the others. Returns false when the file cannot be written.
bool writeSetting(const QString& settingsPath, const QString& key, const QString& value);

// Whether the file holds "metadata=strip" (results without the camera data of their frames).
bool readStripMetadata(const QString& settingsPath);

}  // namespace veltran
