#include "report/Drawing.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vexmo {

double FontSize(FontRole role)
{
    switch (role) {
    case FontRole::Small:
        return 8.0;
    case FontRole::Mono:
        return 8.5;
    case FontRole::Heading:
        return 13.0;
    case FontRole::Title:
        return 18.0;
    case FontRole::Body:
    case FontRole::Bold:
        break;
    }
    return 10.0;
}

void UseFont(cairo_t* cr, FontRole role)
{
    const bool bold =
        role == FontRole::Bold || role == FontRole::Heading || role == FontRole::Title;
    cairo_select_font_face(cr, role == FontRole::Mono ? "DejaVu Sans Mono" : "DejaVu Sans",
                           CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, FontSize(role));
    // The same advances on every surface, so a layout measured once holds everywhere.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void UseColour(cairo_t* cr, const Rgb& colour)
{
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

double TextWidth(cairo_t* cr, std::string_view text)
{
    const std::string s(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    return extents.x_advance;
}

void DrawText(cairo_t* cr, double x, double y, std::string_view text, Align align)
{
    const std::string s(text);
    double left = x;
    if (align != Align::Left) {
        const double w = TextWidth(cr, s);
        left = align == Align::Centre ? x - w / 2.0 : x - w;
    }
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, s.c_str());
}

void DrawVerticalText(cairo_t* cr, double x, double y, std::string_view text)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -std::numbers::pi / 2.0);
    DrawText(cr, 0.0, 0.0, text, Align::Centre);
    cairo_restore(cr);
}

std::string FormatNumber(double value, int decimals)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string s(buffer, result.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return s;
}

std::string FormatCount(std::uint64_t value)
{
    return std::to_string(value);
}

std::vector<std::int64_t> AxisTicks(std::int64_t first, std::int64_t last, int most)
{
    std::vector<std::int64_t> ticks;
    if (last < first)
        return ticks;
    const std::int64_t span = last - first + 1;
    std::int64_t step = 1;
    for (std::int64_t power = 1;; power *= 10) {
        bool found = false;
        for (std::int64_t factor : {1, 2, 5}) {
            if (span / (power * factor) < most) {
                step = power * factor;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    ticks.push_back(first);
    for (std::int64_t t = (first / step + 1) * step; t <= last; t += step) {
        // Keep labels apart: drop a multiple that would crowd the first label.
        if (4 * (t - first) < 3 * step)
            continue;
        ticks.push_back(t);
    }
    return ticks;
}

void CheckCairo(cairo_t* cr)
{
    const cairo_status_t status = cairo_status(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing failed: ") + cairo_status_to_string(status));
}

void CheckCairo(cairo_surface_t* surface)
{
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing failed: ") + cairo_status_to_string(status));
}

} // namespace vexmo
