// The largest within-subjects design (1000 participants, levels 10, 10, 7, 7, 2: about
// 55 MB of listing) through the real wizard and output window: Finish to the first
// paint of the listing, one page down, the end of the listing, peak memory. And what
// a yield costs when the generators call it for every draw.
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "design/DesignParameters.h"
#include "design/RandomSource.h"
#include "output/FrmOutput.h"
#include "platform/Yield.h"
#include "platform/qt/UserDialogs.h"
#include "platform/qt/WizardGenerationHost.h"
#include "startup/ModSubMain.h"
#include "wizard/FrmWizard.h"

using namespace vexmo;

namespace {

class SilentDialogs final : public UserDialogs
{
public:
    void showError(QWidget*, const QString&, const QString& message) override
    {
        qFatal("unexpected message: %s", qPrintable(message));
    }
};

// Records that a widget has been painted.
class PaintWatcher final : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    bool painted = false;
};

void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), k, modifiers);
}

void pick(const QString& item)
{
    auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
    key(Qt::Key_Home);
    while (list->currentText() != item)
        key(Qt::Key_Down);
}

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void BM_LargestListingDisplay(benchmark::State& state)
{
    for (auto _ : state) {
        DesignParameters parameters;
        ClockReseededRandomSource random(20261218);
        SilentDialogs dialogs;
        ModSubMain program(parameters, random, dialogs);
        program.Main();
        QWidget* wizard = program.wizard();
        wizard->activateWindow();
        (void)QTest::qWaitForWindowActive(wizard);
        key(Qt::Key_Down); // Within Subjects
        key(Qt::Key_Return);
        pick(QStringLiteral("1000"));
        key(Qt::Key_Return);
        pick(QStringLiteral("5"));
        key(Qt::Key_Return);
        for (const int levels : {10, 10, 7, 7, 2}) {
            key(Qt::Key_Tab);
            pick(QString::number(levels));
            key(Qt::Key_Return);
        }

        QElapsedTimer clock;
        clock.start();
        key(Qt::Key_Return); // Finish
        const double generated = milliseconds(clock);
        FrmOutput& output = program.frmOutput();
        QPlainTextEdit* box = output.textBox();
        PaintWatcher watcher;
        box->viewport()->installEventFilter(&watcher);
        while (!watcher.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double firstPaint = milliseconds(clock);
        state.SetIterationTime(firstPaint / 1000.0);

        box->setFocus();
        clock.restart();
        key(Qt::Key_PageDown);
        box->viewport()->repaint();
        const double pageDown = milliseconds(clock);

        clock.restart();
        key(Qt::Key_End, Qt::ControlModifier);
        box->viewport()->repaint();
        const double toEnd = milliseconds(clock);
        if (!box->textCursor().atEnd() ||
            !box->viewport()->rect().contains(box->cursorRect().center()))
            state.SkipWithError("Ctrl+End did not show the end of the listing");

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["generated_ms"] = generated;
        state.counters["first_paint_ms"] = firstPaint;
        state.counters["page_down_ms"] = pageDown;
        state.counters["to_end_ms"] = toEnd;
        state.counters["listing_MB"] = static_cast<double>(box->document()->characterCount()) / 1e6;
        state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_LargestListingDisplay)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A generator yields after every draw; with the wizard's host behind it, almost every
// call must end in the countdown.
void BM_YieldWithWizardHost(benchmark::State& state)
{
    DesignParameters parameters;
    ClockReseededRandomSource random(1);
    SilentDialogs dialogs;
    ModSubMain program(parameters, random, dialogs);
    program.Main();
    WizardGenerationHost host(*program.wizard(), [](const std::filesystem::path&) {});
    host.startFeedback();
    Yield yield(&host);
    for (auto _ : state)
        yield();
    host.endFeedback();
}
BENCHMARK(BM_YieldWithWizardHost);

// What a draw itself costs, for comparison: the desktop program's clock-reseeded source.
void BM_ClockReseededDraw(benchmark::State& state)
{
    ClockReseededRandomSource random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.nextUniform());
}
BENCHMARK(BM_ClockReseededDraw);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
