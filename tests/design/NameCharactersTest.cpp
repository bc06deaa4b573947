#include "design/NameCharacters.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace vexmo;

TEST(NameCharacters, FindsTheFirstCharacterThatActsInsteadOfBeingRead)
{
    struct Case
    {
        std::string name;
        std::optional<char32_t> found;
    };
    const Case cases[] = {
        {"Dose, mg", std::nullopt},
        {"Größe \"XL\"", std::nullopt},
        {"温度 (°C) — über", std::nullopt}, // U+2014 shares the lead byte E2 80
        {"\u2065\u206A", std::nullopt},     // just outside the isolates
        {"\u2029\u202F", std::nullopt},     // on either side of the embeddings and overrides
        {"\u00A0\u00FF", std::nullopt},     // just above the C1 controls
        {"", std::nullopt},
        {"\x1b[31mred", U'\x1b'},
        {std::string("a\0b", 3), U'\0'},
        {"tab\there", std::nullopt}, // only moves the cursor; a field separator elsewhere
        {"\x1f", U'\x1f'},
        {"\x7f", U'\x7f'},
        {"\u0080", U'\u0080'},
        {"x\u009b31m", U'\u009b'},
        {"\u202A", U'\u202A'},
        {"abc\u202Edcba", U'\u202E'},
        {"\u2066", U'\u2066'},
        {"\u2069\x1b", U'\u2069'},
        {"\xE2\x80", std::nullopt}, // cut short: no character
        {"\xC2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActingNameCharacter(c.name), c.found) << c.name;
}
