#include "cli/Interruption.h"

#include <csignal>
#include <cstdlib>

namespace vexmo::cli {

namespace {

volatile std::sig_atomic_t g_signal = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void remember(int signal)
{
    g_signal = signal;
}

} // namespace

void Interruption::install()
{
    for (const int signal : kSignals) {
        struct sigaction previous
        {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action
        {};
        action.sa_handler = remember;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: a blocked write returns and sees the flag
        sigaction(signal, &action, nullptr);
    }
}

bool Interruption::requested()
{
    return g_signal != 0;
}

void Interruption::endBySignal()
{
    const int signal = g_signal != 0 ? g_signal : SIGTERM;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace vexmo::cli
