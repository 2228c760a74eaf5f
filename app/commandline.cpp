// Command-line parameters to list entries.
#include "app/commandline.h"

#include <QFileInfo>

namespace veltran {

CommandLineFiles takeCommandLine(const QStringList& parameters)
{
    CommandLineFiles out;
    if (parameters.isEmpty()) return out;
    // The folder comes from the first parameter even when it names no existing file; absolutePath
    // resolves a relative path against the current directory.
    out.folder = QFileInfo(parameters.first()).absolutePath();
    if (!out.folder.endsWith('/')) out.folder += '/';
    for (const QString& p : parameters) {
        const QFileInfo info(p);
        QString dir = info.absolutePath();
        if (!dir.endsWith('/')) dir += '/';
        // Both sides end in '/', so "/p/a.jpg" with folder "/p/" is taken and "/p/sub/a.jpg" is
        // not.
        if (info.isFile() && dir == out.folder) out.names << info.fileName();
    }
    return out;
}

}  // namespace veltran
