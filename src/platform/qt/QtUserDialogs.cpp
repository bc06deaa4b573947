#include "platform/qt/QtUserDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>

namespace vexmo {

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

QString QtUserDialogs::chooseSaveFile(QWidget* parent, const SaveAsRequest& request)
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

bool QtUserDialogs::choosePrinter(QWidget* parent, QPrinter& printer,
                                  QAbstractPrintDialog::PrintDialogOptions options)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vexmo
