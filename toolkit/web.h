// The network and the desktop shell: a blocking HTTP HEAD and GET with a deadline, and the
// shell's "open" of a web address or local page (behind a seam, so tests never start a browser).
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QUrl>
#include <functional>
#include <optional>

namespace veltran::toolkit {

// The status code of a HEAD request, following redirects; nothing when the request failed
// below HTTP (no connection, unknown host, broken answer) or the deadline passed.
std::optional<int> headStatus(const QUrl& url, QDeadlineTimer deadline);

// The body of a GET answered with 200, following redirects; nothing otherwise.
std::optional<QByteArray> download(const QUrl& url, QDeadlineTimer deadline);

// Opens a web address or local file with the desktop's default program. Returns false when
// the desktop could not.
using OpenHandler = std::function<bool(const QUrl& url)>;
// Installs a handler for every following open; returns the previous one. An empty handler
// restores the desktop's.
OpenHandler setOpenHandler(OpenHandler handler);
bool openInShell(const QUrl& url);

}  // namespace veltran::toolkit
