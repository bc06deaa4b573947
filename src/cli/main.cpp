#include "cli/CommandLineTool.h"

int main(int argc, char** argv)
{
    return vexmo::cli::CommandLineTool::run(argc, argv);
}
