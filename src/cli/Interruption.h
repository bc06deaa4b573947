#pragma once

namespace vexmo::cli {

// Ctrl-C, a hang-up or a termination request while vexmo-cli works, or a reader that
// closed its end of the pipe (`vexmo-cli ... | head -1`). The signal only raises a
// flag; the generation sees it at its next yield, a write at once (it fails), and the
// run unwinds, so the core's temporary folder and a half-written output file are
// removed as on any failure. Then the signal is raised again, so that the caller
// learns how the run ended: a closed pipe ends vexmo-cli silently by SIGPIPE, as it
// ends every other writer. A signal that was ignored when vexmo-cli started (nohup,
// a background job) stays ignored; a write to a closed pipe then fails with an error.
class Interruption
{
public:
    static void install();
    static bool requested();
    // Restores the default action and delivers the signal that was caught.
    [[noreturn]] static void endBySignal();
};

} // namespace vexmo::cli
