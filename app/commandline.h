// File names given on the command line.
#pragma once

#include <QString>
#include <QStringList>

namespace veltran {

struct CommandLineFiles {
    QString folder;     // folder of the first parameter, with a trailing '/'; empty without parameters
    QStringList names;  // bare names of the files that exist there, in parameter order
};

// Every parameter is an image path. The folder of the first becomes the list's folder; a
// parameter is taken when its full path names an existing file in that folder. Files of other
// folders are skipped like missing ones: the list resolves every entry against one folder, so
// listing them would show a different file of the same name, or none.
CommandLineFiles takeCommandLine(const QStringList& parameters);

}  // namespace veltran
