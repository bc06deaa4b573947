#pragma once

namespace vexmo::cli {

// Ctrl-C, a hang-up or a termination request while vexmo-cli works. The signal only
// raises a flag; the generation sees it at its next yield and unwinds, so the core's
// temporary folder and a half-written output file are removed as on any failure.
// Then the signal is raised again, so that the caller learns how the run ended.
class Interruption
{
public:
    static void install();
    static bool requested();
    // Restores the default action and delivers the signal that was caught.
    [[noreturn]] static void endBySignal();
};

} // namespace vexmo::cli
