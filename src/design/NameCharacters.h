#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vexmo {

// The first character in a name that would act instead of being read, as its code
// point: a control character (C0 but TAB, DEL or C1), on which a terminal showing the
// listing acts (an ESC sequence recolours or retitles it), or a text-direction embedding,
// override or isolate (U+202A to U+202E, U+2066 to U+2069), which reorders the text
// shown around it. Looks at the UTF-8 bytes alone, so a name that is no valid UTF-8
// is looked at whole too.
inline std::optional<char32_t> ActingNameCharacter(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return byte;
        if (byte == 0xC2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return next; // U+0080 to U+009F
        }
        if (byte == 0xE2 && i + 2 < name.size()) {
            const char32_t code = 0x2000 |
                                  ((static_cast<unsigned char>(name[i + 1]) & 0x3Fu) << 6) |
                                  (static_cast<unsigned char>(name[i + 2]) & 0x3Fu);
            if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069))
                return code;
        }
    }
    return std::nullopt;
}

// "the control character U+001B", "the text-direction control U+202E".
inline std::string DescribeNameCharacter(char32_t code)
{
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
    return std::string(code >= 0x2000 ? "the text-direction control " : "the control character ") +
           number;
}

} // namespace vexmo
