// The splash window and the start-up sequence.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include "startup/SplashWindow.h"
#include "support/ProgramFixture.h"
#include "wizard/WizardWindow.h"

using namespace vexmo;

namespace {

// topLevelWidgets lists hidden windows too, so an empty result means that the splash was
// destroyed, not merely hidden.
QList<SplashWindow*> splashWindows()
{
    QList<SplashWindow*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<SplashWindow*>(window))
            found << splash;
    }
    return found;
}

} // namespace

class SplashTest : public QObject
{
    Q_OBJECT

private slots:
    void showsLogoAndVersion();
    void clickRule_data();
    void clickRule();
    void mainLoadsTheWizardAndClosesTheSplash();
};

// The splash is never shown here. At 15 twips to the pixel, 6570 x 3015 twips are the 438 x 201
// pixels expected as a minimum.
void SplashTest::showsLogoAndVersion()
{
    SplashWindow splash([] { return false; });
    // 6570 x 3015 twips, larger only where a font needs more room.
    QVERIFY2(splash.width() >= 438 && splash.height() >= 201,
             qPrintable(QStringLiteral("%1 x %2").arg(splash.width()).arg(splash.height())));
    QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
             QStringLiteral("Version 2.3.0"));
    QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("lblProductName_0"))->text(),
             QStringLiteral("Vexmo"));
    const QPixmap logo = splash.findChild<QLabel*>(QStringLiteral("imgLogo"))->pixmap();
    QCOMPARE(logo.size(), QSize(143, 97));
    QVERIFY(!logo.hasAlphaChannel());
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
}

void SplashTest::clickRule_data()
{
    // An empty "clicked" stands for the window itself; other values are object names of labels on
    // it.
    QTest::addColumn<bool>("outputVisible");
    QTest::addColumn<QString>("clicked");
    QTest::addRow("output hidden, background") << false << "";
    QTest::addRow("output hidden, version") << false << "lblVersion";
    QTest::addRow("output shown, background") << true << "";
    QTest::addRow("output shown, logo") << true << "imgLogo";
    QTest::addRow("output shown, product name") << true << "lblProductName_1";
}

void SplashTest::clickRule()
{
    QFETCH(bool, outputVisible);
    QFETCH(QString, clicked);
    // The QPointer turns null when the splash deletes itself, which is how the test sees that it
    // closed.
    QPointer<SplashWindow> splash(new SplashWindow([&] { return outputVisible; }));
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QWidget* target = clicked.isEmpty() ? splash.data() : splash->findChild<QWidget*>(clicked);
    // The background is clicked near its corner, at (2, 2), away from the labels; a null point
    // makes QTest click the middle of the widget.
    QTest::mouseClick(target, Qt::LeftButton, {}, clicked.isEmpty() ? QPoint(2, 2) : QPoint());
    // deleteLater waits for the event loop, which a test does not return to, so the pending
    // deletions are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A click closes the splash exactly when the output window is visible.
    QCOMPARE(splash.isNull(), outputVisible);
    // Frees the splash in the rows where it stays; deleting a null pointer does nothing.
    delete splash;
}

void SplashTest::mainLoadsTheWizardAndClosesTheSplash()
{
    vexmo::test::ProgramFixture f;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(splashWindows().isEmpty());
    QVERIFY(f.wizard().isVisible());
    QCOMPARE(f.wizard().currentStep(), 1);
    // Main again, as Start Over runs it: a fresh wizard at step 1 with full lists.
    f.next();
    f.next();
    // Two steps on from the first screen, so finding step 1 again later shows a new wizard. The
    // QPointer tells whether the old one was really destroyed.
    QPointer<WizardWindow> first(&f.wizard());
    f.program->start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(splashWindows().isEmpty());
    QCOMPARE(f.wizard().currentStep(), 1);
    QCOMPARE(f.wizard().variableEntry().CurrentVariable, 0);
    QCOMPARE(f.combo(7)->count(), 1000);
    QCOMPARE(f.combo(3)->count(), 0);
}

QTEST_MAIN(SplashTest)
#include "SplashTest.moc"
