#pragma once

#include "platform/qt/UserDialogs.h"

namespace vexmo {

// The real message boxes.
class QtUserDialogs final : public UserDialogs
{
public:
    void showError(QWidget* parent, const QString& title, const QString& message) override;
};

} // namespace vexmo
