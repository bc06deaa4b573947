#include "generation/DesignWriters.h"

namespace vexmo {

std::optional<DesignFormat> DesignFormatFromName(std::string_view name)
{
    if (name == "listing")
        return DesignFormat::Listing;
    if (name == "csv")
        return DesignFormat::Csv;
    if (name == "json")
        return DesignFormat::Json;
    return std::nullopt;
}

void WriteDesign(DesignFormat format, const GeneratedDesign& design, const RenderInfo& info,
                 TextSink& out, Yield& yield)
{
    switch (format) {
    case DesignFormat::Listing:
        WriteListing(design, out, yield);
        break;
    case DesignFormat::Csv:
        WriteCsv(design, out);
        break;
    case DesignFormat::Json:
        WriteJson(design, info, out);
        break;
    }
}

} // namespace vexmo
