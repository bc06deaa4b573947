#include "report/Colours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vexmo {

namespace {

constexpr Rgb fromHex(std::uint32_t hex)
{
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// ColorBrewer's 11-class RdBu, blue end first.
constexpr std::array<Rgb, 11> kDiverging = {fromHex(0x053061), fromHex(0x2166ac), fromHex(0x4393c3),
                                            fromHex(0x92c5de), fromHex(0xd1e5f0), fromHex(0xf7f7f7),
                                            fromHex(0xfddbc7), fromHex(0xf4a582), fromHex(0xd6604d),
                                            fromHex(0xb2182b), fromHex(0x67001f)};

double hueToChannel(double p, double q, double t)
{
    t -= std::floor(t);
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

Rgb fromHsl(double hue, double saturation, double lightness)
{
    const double q = lightness < 0.5 ? lightness * (1.0 + saturation)
                                     : lightness + saturation - lightness * saturation;
    const double p = 2.0 * lightness - q;
    return {hueToChannel(p, q, hue + 1.0 / 3.0), hueToChannel(p, q, hue),
            hueToChannel(p, q, hue - 1.0 / 3.0)};
}

double luminance(const Rgb& c)
{
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

} // namespace

Rgb DivergingColour(double deviation)
{
    const double t = (std::clamp(deviation, -1.0, 1.0) + 1.0) / 2.0 * (kDiverging.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(t));
    if (low + 1 >= kDiverging.size())
        return kDiverging.back();
    const double f = t - static_cast<double>(low);
    const Rgb& a = kDiverging[low];
    const Rgb& b = kDiverging[low + 1];
    return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
            a.blue + (b.blue - a.blue) * f};
}

Rgb ImpossibleCellColour()
{
    return fromHex(0x8c8c8c);
}

Rgb SymbolColour(std::int64_t symbol, std::int64_t symbols)
{
    static constexpr std::array<double, 3> kLightness = {0.78, 0.58, 0.40};
    // Hues stop short of the full circle, so the last symbol is not the first one's red.
    const double hue = 0.9 * static_cast<double>(symbol) /
                       static_cast<double>(std::max<std::int64_t>(symbols - 1, 1));
    return fromHsl(hue, 0.65, kLightness[static_cast<std::size_t>(symbol % 3)]);
}

Rgb TextColourOn(const Rgb& background)
{
    // The contrast against black and against white, each by its WCAG ratio.
    const double l = luminance(background);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? Rgb{0, 0, 0} : Rgb{1, 1, 1};
}

Rgb InkColour()
{
    return fromHex(0x2166ac);
}

} // namespace vexmo
