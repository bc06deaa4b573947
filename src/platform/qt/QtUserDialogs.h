#pragma once

#include <QString>

#include "platform/qt/UserDialogs.h"

namespace vexmo {

// The real dialogs and message boxes.
class QtUserDialogs final : public UserDialogs
{
public:
    void showError(QWidget* parent, const QString& title, const QString& message) override;
    bool askYesNo(QWidget* parent, const QString& title, const QString& question,
                  bool yesByDefault) override;
    QString chooseSaveFile(QWidget* parent, const SaveAsRequest& request) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer,
                       QAbstractPrintDialog::PrintDialogOptions options) override;
    bool printerIsSetUp() override;
    std::unique_ptr<Progress> showProgress(QWidget* parent, const QString& title,
                                           const QString& label, int maximum) override;

private:
    QString m_lastFolder;
};

} // namespace vexmo
