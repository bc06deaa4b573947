#pragma once

#include <array>
#include <functional>

#include <QWidget>

class QLabel;

namespace vexmo {

// The window shown while the wizard loads: logo, product name, version.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    // outputVisible answers the click rule: a click closes the splash only while the
    // output window is shown.
    explicit SplashWindow(std::function<bool()> outputVisible, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fitToFonts();
    void onClicked();

    std::function<bool()> m_outputVisible;
    QLabel* m_logo = nullptr;
    std::array<QLabel*, 2> m_productName{};
    QLabel* m_platformLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_companyLabel = nullptr;
};

} // namespace vexmo
