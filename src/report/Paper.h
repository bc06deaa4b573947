#pragma once

namespace vexmo {

enum class Paper
{
    A4,
    Letter,
};

// Points (1/72 inch).
struct PaperSize
{
    double width = 0.0;
    double height = 0.0;
};

PaperSize SizeOf(Paper paper);

// The paper of a locale's territory, by the variables in the order POSIX gives them
// weight (LC_ALL, then LC_PAPER, then LANG; the first that is set and not empty holds):
// Letter for the United States and Canada, A4 everywhere else and for "C" or no locale.
// Null stands for an unset variable.
Paper PaperForLocale(const char* lcAll, const char* lcPaper, const char* lang);

// The same for this process's environment.
Paper PaperFromEnvironment();

} // namespace vexmo
