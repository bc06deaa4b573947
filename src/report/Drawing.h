#pragma once

#include <cairo.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/Colours.h"

namespace vexmo {

// The few fonts of the report (DejaVu, which the program's packages bring).
enum class FontRole
{
    Body,
    Bold,
    Small,
    Mono,
    Heading,
    Title,
};

enum class Align
{
    Left,
    Centre,
    Right,
};

void UseFont(cairo_t* cr, FontRole role);
double FontSize(FontRole role);
void UseColour(cairo_t* cr, const Rgb& colour);
double TextWidth(cairo_t* cr, std::string_view text);
// Draws text with its baseline at y, aligned on x.
void DrawText(cairo_t* cr, double x, double y, std::string_view text, Align align = Align::Left);
// Draws text turned a quarter to the left, centred on (x, y), for a vertical axis title.
void DrawVerticalText(cairo_t* cr, double x, double y, std::string_view text);

// Whole numbers in plain digits; others with at most `decimals` decimals, trailing zeros
// dropped. Never depends on the locale.
std::string FormatNumber(double value, int decimals = 2);
std::string FormatCount(std::uint64_t value);

// Axis labels for the whole numbers first .. last: first itself and the multiples of a
// step of 1, 2 or 5 times a power of ten, at most about `most` of them.
std::vector<std::int64_t> AxisTicks(std::int64_t first, std::int64_t last, int most);

// Throws if cairo has failed on this context or surface.
void CheckCairo(cairo_t* cr);
void CheckCairo(cairo_surface_t* surface);

} // namespace vexmo
