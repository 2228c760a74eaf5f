// The update check and the web actions of the Help menu.
#include "app/website.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QUrl>

#include "app/settings.h"
#include "app/version.h"
#include "engine/workspace.h"
#include "toolkit/messages.h"
#include "toolkit/web.h"

#ifndef VELTRAN_WEBSITE
#define VELTRAN_WEBSITE "http://www.veltran.example/"
#endif

namespace veltran {

namespace {

// Start-up waits for the site at most this long in all; a user's click a little longer.
constexpr int kStartWaitMs = 2000;
constexpr int kClickWaitMs = 4000;

QString& builtInSite()
{
    static QString site = QStringLiteral(VELTRAN_WEBSITE);
    return site;
}

QString withSlash(QString address) { return address.endsWith('/') ? address : address + '/'; }

bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

// The reachability test: the site counts as reachable when "whatsnew.htm" answers 200. Nothing
// when the request failed below HTTP.
std::optional<int> whatsnewStatus(const QString& site)
{
    return toolkit::headStatus(QUrl(site + "whatsnew.htm"), QDeadlineTimer(kClickWaitMs));
}

void notFound(const QString& site)
{
    toolkit::showMessage({toolkit::Icon::Question, toolkit::Buttons::Ok, "Sorry, " + site + " not found"});
}

// Opens `address` once the site answers with 200; a failure to reach it is reported.
void openWhenReachable(const QString& site, const QString& address)
{
    const std::optional<int> status = whatsnewStatus(site);
    if (!status) {
        notFound(site);
        return;
    }
    if (*status == 200) toolkit::openInShell(QUrl(address));
}

}  // namespace

QString siteAddress(const QString& settingsPath)
{
    const QString own = readSiteAddress(settingsPath);
    return withSlash(isWebAddress(own) ? own : builtInSite());
}

void setBuiltInSiteAddress(const QString& address) { builtInSite() = address; }

bool newerVersion(const QByteArray& text, const QByteArray& buildDate)
{
    const QByteArray date = text.trimmed();
    if (date.size() != 8) return false;
    for (char c : date)
        if (c < '0' || c > '9') return false;
    return date > buildDate;
}

void updatecheck(const QString& site)
{
    const QDeadlineTimer deadline(kStartWaitMs);
    const QUrl url(site + "latestversion32.txt");
    if (toolkit::headStatus(url, deadline) != 200) return;
    // A download that fails after a good HEAD is passed over like an unreachable site.
    const std::optional<QByteArray> text = toolkit::download(url, deadline);
    if (!text || !newerVersion(*text, kBuildDate)) return;
    toolkit::information("New free version of VELTRAN available! Please\rdownload from " + site +
                         " as soon as possible.");
}

void Shortreference1Click(const Workspace& ws)
{
    const QString site = QString::fromStdString(ws.web_site);
    const QString base = QString::fromStdString(ws.help_base);
    const QString page = QString::fromStdString(ws.help_page);
    // The local folder needs no network: offline users keep their help.
    if (!base.isEmpty() && QFileInfo::exists(base + page)) {
        toolkit::openInShell(QUrl::fromLocalFile(base + page));
        return;
    }
    const QString webBase = isWebAddress(base) ? base : site + "veltran_helpfiles/";
    openWhenReachable(site, webBase + page);
}

void Homepage1Click(const Workspace& ws)
{
    const QString site = QString::fromStdString(ws.web_site);
    openWhenReachable(site, site);
}

}  // namespace veltran
