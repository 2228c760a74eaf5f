// The program's web site: the update check at start, the short reference pages (F1) and the
// home page. The site's address comes from the build (VELTRAN_WEBSITE) unless veltran.ini
// names another ("site=ADDRESS").
#pragma once

#include <QByteArray>
#include <QString>

namespace veltran {

struct Workspace;

// The site's address with a trailing '/': the settings file's when it names an http(s)
// address, otherwise the build's.
QString siteAddress(const QString& settingsPath);
// Replaces the build's address for the rest of the run (tests point it at a local server).
void setBuiltInSiteAddress(const QString& address);

// Whether the text of "latestversion32.txt" names a release after `buildDate`: the text,
// without surrounding blanks and line breaks, must be a date of eight digits that sorts after it.
bool newerVersion(const QByteArray& text, const QByteArray& buildDate);

// `updatecheck`: asks the site for the newest release date and tells the user once when a newer
// version has been published. Silent when the site does not answer; never waits much more than
// two seconds.
void updatecheck(const QString& site);

// "Short reference (HTML)": the page `help_page` of the local help folder when it is there,
// otherwise of the site once the site answers.
void Shortreference1Click(const Workspace& ws);
// "Open VELTRAN Homepage".
void Homepage1Click(const Workspace& ws);

}  // namespace veltran
