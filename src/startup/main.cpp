#include <QApplication>

#include "design/DesignParameters.h"
#include "design/RandomSource.h"
#include "platform/qt/QtUserDialogs.h"
#include "startup/DesktopProgram.h"
#include "vexmo/Version.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(vexmo::kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(vexmo::kVersionText));
    // The program ends by Exit or by closing the output window, not when the last
    // window happens to be hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    vexmo::DesignParameters parameters;
    vexmo::ClockReseededRandomSource random;
    vexmo::QtUserDialogs dialogs;
    vexmo::DesktopProgram program(parameters, random, dialogs);
    program.start();
    if (program.hasEnded())
        return 0;
    return QApplication::exec();
}
