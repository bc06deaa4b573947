/*
 * Gives page sizes in points and picks between A4 and Letter from the territory part of a locale
 * name.
 */
#include "report/Paper.h"

#include <cstdlib>
#include <string_view>

namespace vexmo {

PaperSize SizeOf(Paper paper)
{
    if (paper == Paper::Letter)
        return {612.0, 792.0};
    return {595.2756, 841.8898}; // 210 x 297 mm
}

Paper PaperForLocale(const char* lcAll, const char* lcPaper, const char* lang)
{
    std::string_view locale;
    for (const char* value : {lcAll, lcPaper, lang}) {
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // language[_TERRITORY][.codeset][@modifier]
    const std::size_t end = locale.find_first_of(".@");
    // "en_US.UTF-8" is cut to "en_US", whose territory is "US". Without a codeset or modifier, end
    // is npos and the whole name is kept.
    const std::string_view name = locale.substr(0, end);
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos)
        return Paper::A4;
    const std::string_view territory = name.substr(underscore + 1);
    return territory == "US" || territory == "CA" ? Paper::Letter : Paper::A4;
}

Paper PaperFromEnvironment()
{
    return PaperForLocale(std::getenv("LC_ALL"), std::getenv("LC_PAPER"), std::getenv("LANG"));
}

} // namespace vexmo
