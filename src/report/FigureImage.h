#pragma once

#include <cstdint>
#include <vector>

namespace vexmo {

class Figure;

// A figure drawn into memory for a window to show: 32-bit pixels, premultiplied alpha,
// 0xAARRGGBB in the machine's byte order (cairo's ARGB32, which a QImage takes as
// Format_ARGB32_Premultiplied), row after row, `stride` bytes apart.
struct FigureImage
{
    int width = 0;
    int height = 0;
    int stride = 0;
    double scale = 1.0; // pixels per point of the figure
    std::vector<std::uint8_t> pixels;
};

// The figure on white at `scale` pixels per point, as the report prints it. Throws
// std::runtime_error when cairo cannot draw it, or std::invalid_argument when the image
// would exceed kLargestFigureImageSide pixels a side.
FigureImage RenderFigureImage(const Figure& figure, double scale);

inline constexpr int kLargestFigureImageSide = 8192;

} // namespace vexmo
