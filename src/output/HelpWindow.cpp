/*
 * Finds the help page in an ordered list of folders and shows it in a text browser inside its own
 * window. Each request to show help searches the folders first, then loads the page only if
 * needed, and finally brings the window forward. The path of the loaded page links these steps: it
 * stays empty while the "not available" text is showing, so a later request tries again.
 */
#include "output/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace vexmo {

QString HelpWindow::helpFileName()
{
    return QStringLiteral("Vexmo Help.html");
}

QStringList HelpWindow::defaultSearchFolders()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // For an executable in /usr/bin, cleanPath turns "/usr/bin/../share/vexmo" into
    // "/usr/share/vexmo", the form in which removeDuplicates, which compares text, can match it
    // with a system data folder.
    QStringList folders{executableFolder,
                        QDir::cleanPath(executableFolder + QStringLiteral("/../share/vexmo"))};
#ifdef VEXMO_INSTALL_DATADIR
    folders << QStringLiteral(VEXMO_INSTALL_DATADIR);
#endif
    for (const QString& dataFolder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << dataFolder + QStringLiteral("/vexmo");
    folders.removeDuplicates();
    return folders;
}

HelpWindow::HelpWindow(QStringList searchFolders, QWidget* parent)
    : QWidget(parent, Qt::Window), m_searchFolders(std::move(searchFolders)),
      m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Vexmo Help"));
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(760, 640);
}

void HelpWindow::showHelp()
{
    // The page is looked up again each time, so a page installed meanwhile is found.
    const QString page = findPage();
    // A hidden window reloads, so help reopens at the start of the page; a visible one showing the
    // same page is left alone and keeps the reader's place.
    if (!isVisible() || page.isEmpty() || page != m_pagePath)
        loadPage();
    // Raising alone leaves a minimised window on the taskbar.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

QString HelpWindow::findPage() const
{
    for (const QString& folder : m_searchFolders) {
        const QFileInfo candidate(QDir(folder), helpFileName());
        // An unreadable copy is passed over, so a later folder can still supply the page.
        if (candidate.isFile() && candidate.isReadable())
            return candidate.absoluteFilePath();
    }
    return {};
}

void HelpWindow::loadPage()
{
    m_pagePath = findPage();
    // Emptied first, so that text left from an earlier page can't pass for a successful load in
    // the check below.
    m_browser->clear();
    if (!m_pagePath.isEmpty()) {
        m_browser->setSource(QUrl::fromLocalFile(m_pagePath));
        // Left empty when the file cannot be read after all.
        if (!m_browser->toPlainText().isEmpty())
            return;
    }
    m_pagePath.clear();
    QString folders;
    for (const QString& folder : m_searchFolders)
        folders +=
            QStringLiteral("<li>%1</li>").arg(QDir::toNativeSeparators(folder).toHtmlEscaped());
    m_browser->clearHistory();
    // Both values go into one arg call, so a "%1" inside a folder's name is not itself replaced.
    m_browser->setHtml(tr("<h2>Help is not available</h2>"
                          "<p>The help page \"%1\" was not found. Vexmo looked for it in these "
                          "folders:</p><ul>%2</ul>"
                          "<p>Install Vexmo again, or copy \"%1\" into one of these folders.</p>")
                           .arg(helpFileName().toHtmlEscaped(), folders));
}

} // namespace vexmo
