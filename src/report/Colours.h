#pragma once

#include <cstdint>

namespace vexmo {

struct Rgb
{
    double red = 0.0; // 0 .. 1
    double green = 0.0;
    double blue = 0.0;
};

// Balance is the question every picture answers, so counts are coloured by how far they
// lie from the even count: blue below, near-white at it, red above (a diverging scale
// that stays readable with red-green colour blindness). deviation runs from -1 to 1.
Rgb DivergingColour(double deviation);

// What cells that cannot occur (a condition following itself) are filled with.
Rgb ImpossibleCellColour();

// Colour of symbol `symbol` (from 0) of `symbols`: hues around the wheel, with the
// lightness alternating so that neighbouring symbols differ even for many symbols.
Rgb SymbolColour(std::int64_t symbol, std::int64_t symbols);

// Black or white, whichever reads better on the background.
Rgb TextColourOn(const Rgb& background);

// Ink for bars and lines.
Rgb InkColour();

} // namespace vexmo
