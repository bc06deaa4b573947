#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;

namespace vexmo {

// The program's help: the page "Vexmo Help.html" in a window of its own. The page is
// looked up next to the executable (the build tree), then in the installed data
// folder. A missing page is said so in the window itself.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    static QString helpFileName();

    // The executable's folder, then share/vexmo beside the executable's bin folder,
    // then the data folder Vexmo was installed into, then the system's data folders.
    static QStringList defaultSearchFolders();

    explicit HelpWindow(QStringList searchFolders = defaultSearchFolders(),
                        QWidget* parent = nullptr);

    // Shows the window with the page at its start; if the page is already shown, the
    // window only comes to the front and keeps its place in the page.
    void showHelp();

    // The page shown, or empty while none was found.
    QString pagePath() const { return m_pagePath; }
    const QStringList& searchFolders() const { return m_searchFolders; }

private:
    QString findPage() const;
    void loadPage();

    QStringList m_searchFolders;
    QTextBrowser* m_browser = nullptr;
    QString m_pagePath;
};

} // namespace vexmo
