#pragma once

#include <QString>

class QWidget;

namespace vexmo {

// The message boxes the windows show, behind an interface so that a test can
// answer them instead of a person.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    // A failure the user has to know about; returns when it has been acknowledged.
    virtual void showError(QWidget* parent, const QString& title, const QString& message) = 0;
};

} // namespace vexmo
