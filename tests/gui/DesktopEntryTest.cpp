// The running program names the desktop file that is installed, so that docks show its
// entry and icon.
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include "startup/DesktopProgram.h"

class DesktopEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void desktopFileNameIsTheInstalledOne()
    {
        const QDir folder(QString::fromUtf8(VEXMO_DESKTOP_FILES));
        const QStringList entries =
            folder.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(QFileInfo(entries[0]).completeBaseName(),
                 QString::fromUtf8(vexmo::DesktopProgram::kDesktopFileName));
        // The entry starts the desktop program.
        QSettings entry(folder.filePath(entries[0]), QSettings::IniFormat);
        QCOMPARE(entry.value(QStringLiteral("Desktop Entry/Exec")).toString().section(u' ', 0, 0),
                 QStringLiteral("vexmo"));
    }
};

QTEST_MAIN(DesktopEntryTest)
#include "DesktopEntryTest.moc"
