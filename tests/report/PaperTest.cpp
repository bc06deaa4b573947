/*
 * Checks PaperForLocale against a table of locale settings handed over as plain strings, so the
 * rows need no change to the process environment. The first setting that is neither null nor empty
 * decides, in the order LC_ALL, LC_PAPER, LANG. Letter is expected when its territory is US or CA,
 * whatever the language, codeset or modifier; the other rows expect A4.
 */
#include "report/Paper.h"

#include <gtest/gtest.h>

namespace vexmo {
namespace {

TEST(Paper, FollowsTheLocaleThatHoldsForPaper)
{
    struct Case
    {
        const char* name;
        const char* lcAll;
        const char* lcPaper;
        const char* lang;
        Paper paper;
    };
    // The territory has to match whole: "en_USA.UTF-8" begins with "en_US" yet expects A4, which a
    // bare prefix test would get wrong.
    const Case cases[] = {
        {"nothing set", nullptr, nullptr, nullptr, Paper::A4},
        {"United States", nullptr, nullptr, "en_US.UTF-8", Paper::Letter},
        {"Spanish in the United States", nullptr, nullptr, "es_US.UTF-8", Paper::Letter},
        {"Canada, French", nullptr, nullptr, "fr_CA.UTF-8", Paper::Letter},
        {"Canada, no codeset", nullptr, nullptr, "en_CA", Paper::Letter},
        {"with a modifier", nullptr, nullptr, "en_US@euro", Paper::Letter},
        {"Britain", nullptr, nullptr, "en_GB.UTF-8", Paper::A4},
        {"Germany", nullptr, nullptr, "de_DE.UTF-8", Paper::A4},
        {"C", nullptr, nullptr, "C", Paper::A4},
        {"C.UTF-8", nullptr, nullptr, "C.UTF-8", Paper::A4},
        {"POSIX", nullptr, nullptr, "POSIX", Paper::A4},
        {"a language alone", nullptr, nullptr, "en", Paper::A4},
        {"not a territory", nullptr, nullptr, "en_USA.UTF-8", Paper::A4},
        {"LC_PAPER over LANG", nullptr, "de_DE.UTF-8", "en_US.UTF-8", Paper::A4},
        {"LC_PAPER Letter", nullptr, "en_US.UTF-8", "de_DE.UTF-8", Paper::Letter},
        {"LC_ALL over LC_PAPER", "en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", Paper::Letter},
        {"LC_ALL C over LANG", "C", nullptr, "en_US.UTF-8", Paper::A4},
        {"an empty LC_ALL counts as unset", "", "en_CA.UTF-8", nullptr, Paper::Letter},
        {"an empty LC_PAPER counts as unset", nullptr, "", "en_US.UTF-8", Paper::Letter},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the row's name is needed to tell which
    // one failed.
    for (const Case& c : cases)
        EXPECT_EQ(PaperForLocale(c.lcAll, c.lcPaper, c.lang), c.paper) << c.name;
}

} // namespace
} // namespace vexmo
