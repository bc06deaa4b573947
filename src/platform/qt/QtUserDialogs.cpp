#include "platform/qt/QtUserDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QRegularExpression>

namespace vexmo {

namespace {

// The print dialog without any choice of pages. Without the page-range option Qt's own
// dialog still offers a "Pages" field and a "Page Set" list (odd or even pages), which
// it hands to the print server; they are hidden each time the dialog has shown its
// widgets again.
class AllPagesPrintDialog final : public QPrintDialog
{
public:
    using QPrintDialog::QPrintDialog;

    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (!visible)
            return;
        for (const char* name : {"gbPrintRange", "pageSetLabel", "pageSetCombo"}) {
            if (auto* widget = findChild<QWidget*>(QString::fromLatin1(name)))
                widget->hide();
        }
    }
};

class DialogProgress final : public UserDialogs::Progress
{
public:
    DialogProgress(QWidget* parent, const QString& title, const QString& label, int maximum)
        : m_dialog(label, QProgressDialog::tr("Cancel"), 0, maximum, parent)
    {
        m_dialog.setObjectName(QStringLiteral("progressDialog"));
        m_dialog.setWindowTitle(title);
        // Window modal: the window waits, and every step lets the windows repaint.
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }

    bool setProgress(int done) override
    {
        m_dialog.setValue(done);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

void QtUserDialogs::showError(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox::warning(parent, title, message);
}

bool QtUserDialogs::askYesNo(QWidget* parent, const QString& title, const QString& question,
                             bool yesByDefault)
{
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No,
                                 yesByDefault ? QMessageBox::Yes : QMessageBox::No) ==
           QMessageBox::Yes;
}

UserDialogs::SaveAsChoice QtUserDialogs::chooseSaveFile(QWidget* parent,
                                                        const SaveAsRequest& request)
{
    QFileDialog dialog(parent, request.caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller asks before replacing and before creating, with the same words for both.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.filters);
    dialog.selectNameFilter(request.selectedFilter);
    const QFileInfo proposed(request.proposedFile);
    if (proposed.isAbsolute()) {
        dialog.setDirectory(proposed.absolutePath());
    } else if (!m_lastFolder.isEmpty()) {
        dialog.setDirectory(m_lastFolder);
    }
    dialog.selectFile(proposed.fileName());
    // Qt's own dialog only replaces a suffix that is there; this also adds one, and
    // drops it for a folder.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         const QStringList typed = dialog.selectedFiles();
                         if (typed.isEmpty() || QFileInfo(typed.constFirst()).isDir())
                             return;
                         const QString name = QFileInfo(typed.constFirst()).fileName();
                         const QString renamed = nameForFilter(name, filter);
                         if (!renamed.isEmpty() && renamed != name)
                             dialog.selectFile(renamed);
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return {chosen, dialog.selectedNameFilter()};
}

QString QtUserDialogs::nameForFilter(const QString& name, const QString& filter)
{
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QString suffix = QFileInfo(name).suffix();
    const QString base = suffix.isEmpty() ? name : name.chopped(suffix.size() + 1);
    const QRegularExpressionMatch match = patterns.match(filter);
    if (!match.hasMatch())
        return base;
    const QString first = match.captured(1).split(u' ', Qt::SkipEmptyParts).value(0);
    if (!first.startsWith(QStringLiteral("*.")) || first.size() < 3 || first.indexOf(u'*', 1) >= 0)
        return name;
    return base + first.mid(1);
}

QString QtUserDialogs::chooseFolder(QWidget* parent, const FolderRequest& request)
{
    QFileDialog dialog(parent, request.caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QFileInfo proposed(request.proposedFolder);
    if (proposed.isAbsolute()) {
        dialog.setDirectory(proposed.absolutePath());
        if (proposed.isDir())
            dialog.selectFile(proposed.fileName());
    } else if (!m_lastFolder.isEmpty()) {
        dialog.setDirectory(m_lastFolder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

bool QtUserDialogs::choosePrinter(QWidget* parent, QPrinter& printer,
                                  QAbstractPrintDialog::PrintDialogOptions options)
{
    AllPagesPrintDialog dialog(&printer, parent);
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

bool QtUserDialogs::printerIsSetUp()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

std::unique_ptr<UserDialogs::Progress> QtUserDialogs::showProgress(QWidget* parent,
                                                                   const QString& title,
                                                                   const QString& label,
                                                                   int maximum)
{
    return std::make_unique<DialogProgress>(parent, title, label, maximum);
}

} // namespace vexmo
