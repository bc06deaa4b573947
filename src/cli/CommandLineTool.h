#pragma once

namespace vexmo::cli {

// vexmo-cli: reads the command line, generates the design with the core's generators
// from a seed, and writes it as listing, CSV or JSON. Returns the exit status; every
// failure is one line on standard error and nothing on standard output.
class CommandLineTool
{
public:
    static int run(int argc, const char* const* argv);
};

} // namespace vexmo::cli
