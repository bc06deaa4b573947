#pragma once

#include <array>
#include <functional>

#include <QWidget>

class QLabel;

namespace vexmo {

// The window shown while the wizard loads: logo, product name, version.
class FrmSplash : public QWidget
{
    Q_OBJECT

public:
    // outputVisible answers the click rule: a click closes the splash only while the
    // output window is shown.
    explicit FrmSplash(std::function<bool()> outputVisible, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Form_Click();

    std::function<bool()> m_outputVisible;
    QLabel* imgLogo = nullptr;
    std::array<QLabel*, 2> lblProductName{};
    QLabel* lblPlatform = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
};

} // namespace vexmo
