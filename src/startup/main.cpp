#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "design/DesignParameters.h"
#include "design/RandomSource.h"
#include "platform/qt/QtUserDialogs.h"
#include "startup/DesktopProgram.h"
#include "vexmo/Version.h"

namespace {

QtMessageHandler g_qtMessages = nullptr;

// Qt ends the program by abort() when it finds no window system to open windows on,
// which reads as a crash (status 134). While the application starts, such a fatal
// message is passed on as it is and the program ends with status 1 instead.
void startUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_qtMessages(type, context, message);
    if (type == QtFatalMsg) {
        std::fputs("vexmo: no window system could be opened; is DISPLAY (or WAYLAND_DISPLAY) "
                   "set to a running display?\n",
                   stderr);
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    g_qtMessages = qInstallMessageHandler(startUpMessages);
    QApplication application(argc, argv);
    qInstallMessageHandler(g_qtMessages);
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
