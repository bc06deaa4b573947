/*
 * Turns a figure into a block of pixels by sizing a buffer, wrapping a cairo surface around it and
 * letting the figure draw itself at the wanted scale. The size is checked before anything is
 * allocated, and cairo's state after the surface is made and again after drawing.
 */
#include "report/FigureImage.h"

#include <cairo.h>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "report/Drawing.h"
#include "report/Figure.h"

namespace vexmo {

FigureImage RenderFigureImage(const Figure& figure, double scale)
{
    // Rounded up so a partly covered last pixel is kept: 100.2 points at scale 2 gives 201 pixels.
    const double width = std::ceil(figure.width() * scale);
    const double height = std::ceil(figure.height() * scale);
    // Written as negated comparisons so that NaN fails too, and done before the casts to int,
    // which are undefined for values out of range.
    if (!(scale > 0.0) || !(width >= 1.0 && width <= kLargestFigureImageSide) ||
        !(height >= 1.0 && height <= kLargestFigureImageSide))
        throw std::invalid_argument("the picture would be too large to draw at this size");

    FigureImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.scale = scale;
    image.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width);
    image.pixels.resize(static_cast<std::size_t>(image.stride) *
                        static_cast<std::size_t>(image.height));

    // Drawn straight into the pixels handed back, so the image is never copied.
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32, image.width,
                                            image.height, image.stride),
        &cairo_surface_destroy);
    CheckCairo(surface.get());
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                                &cairo_destroy);
    cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    figure.draw(cr.get(), nullptr);
    CheckCairo(cr.get());
    cairo_surface_flush(surface.get());
    return image;
}

} // namespace vexmo
