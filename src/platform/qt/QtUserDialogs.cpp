#include "platform/qt/QtUserDialogs.h"

#include <QMessageBox>

namespace vexmo {

void QtUserDialogs::showError(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox::warning(parent, title, message);
}

} // namespace vexmo
