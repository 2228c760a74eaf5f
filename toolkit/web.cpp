// HTTP requests that wait in a local event loop, and the desktop's "open".
#include "toolkit/web.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace veltran::toolkit {

namespace {

struct Answer {
    std::optional<int> status;
    QByteArray body;
};

// Sends the request and waits for its end or the deadline, whichever comes first. Window
// events keep running meanwhile (the caller's window repaints), as during any long operation.
Answer request(const QUrl& url, bool headOnly, QDeadlineTimer deadline)
{
    if (!url.isValid() || deadline.hasExpired()) return {};
    QNetworkAccessManager manager;
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(8);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply> reply(headOnly ? manager.head(req) : manager.get(req));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(std::max<qint64>(1, deadline.remainingTime()));
    if (!reply->isFinished()) loop.exec();

    Answer a;
    if (!reply->isFinished()) {
        reply->abort();
        return a;
    }
    // A status code means the server answered; an error without one is a failure below HTTP.
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (code.isValid() && code.toInt() > 0) a.status = code.toInt();
    if (a.status == 200 && !headOnly) a.body = reply->readAll();
    return a;
}

OpenHandler& openSlot()
{
    static OpenHandler handler;
    return handler;
}

}  // namespace

std::optional<int> headStatus(const QUrl& url, QDeadlineTimer deadline) { return request(url, true, deadline).status; }

std::optional<QByteArray> download(const QUrl& url, QDeadlineTimer deadline)
{
    Answer a = request(url, false, deadline);
    if (a.status != 200) return std::nullopt;
    return a.body;
}

OpenHandler setOpenHandler(OpenHandler handler)
{
    OpenHandler previous = std::move(openSlot());
    openSlot() = std::move(handler);
    return previous;
}

bool openInShell(const QUrl& url)
{
    if (openSlot()) return openSlot()(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace veltran::toolkit
