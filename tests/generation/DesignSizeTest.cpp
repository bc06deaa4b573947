#include "generation/DesignSize.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "generation/GenerationError.h"
#include "support/DesignBuilders.h"

using namespace vexmo;
using namespace vexmo::test;

TEST(DesignSize, CountsTheCellsOfTheDataLines)
{
    EXPECT_EQ(SizeOfDesign(betweenDesign(100, std::vector<int>(10, 2))).cells(), 102400u * 11);
    EXPECT_EQ(SizeOfDesign(withinDesign(1000, {10, 10, 7, 7, 2})).cells(), 1000u * 9801);
    EXPECT_EQ(SizeOfDesign(splitPlotDesign(100, {2, 2, 2}, {10, 10, 7, 7, 2})).cells(),
              800u * 9804);
    EXPECT_EQ(SizeOfDesign(latinSquareDesign(500, 1)).cells(), 250000u);
}

TEST(DesignSize, AcceptsTheLargestDesignsTheWizardOffers)
{
    EXPECT_NO_THROW(CheckDesign(betweenDesign(100, std::vector<int>(10, 2))));
    EXPECT_NO_THROW(CheckDesign(withinDesign(1000, {10, 10, 7, 7, 2})));
    EXPECT_NO_THROW(CheckDesign(splitPlotDesign(100, {2, 2, 2}, {10, 10, 7, 7, 2})));
    EXPECT_NO_THROW(CheckDesign(latinSquareDesign(500, 1)));
    EXPECT_NO_THROW(CheckDesign(latinSquareDesign(26, 0)));
    // 100 participants x 2 levels first: 9 levels give 1800, 10 give 2000; all below 10000.
    EXPECT_NO_THROW(CheckDesign(betweenDesign(100, {10, 2})));
    EXPECT_NO_THROW(CheckDesign(withinDesign(1, {10, 3, 2, 2, 2, 2, 2, 2, 2, 2})));
}

TEST(DesignSize, RefusesWhatTheWizardCannotProduce)
{
    struct Case
    {
        const char* name;
        DesignParameters design;
        const char* message;
    };
    const Case cases[] = {
        {"no participants", betweenDesign(0, {2}),
         "participants per condition must be between 1 and 100"},
        {"101 participants", betweenDesign(101, {2}), "between 1 and 100, not 101"},
        {"1001 within participants", withinDesign(1001, {2}), "between 1 and 1000"},
        {"no variables", withinDesign(1, {}), "number of variables must be between 1 and 10"},
        {"eleven variables", withinDesign(1, std::vector<int>(11, 2)), "not 11"},
        {"one level", betweenDesign(1, {1}), "levels of variable 1 must be between 2 and 10"},
        {"eleven levels", withinDesign(1, {2, 11}), "levels of variable 2"},
        {"above the level limit", betweenDesign(100, {2, 2, 2, 2, 7}),
         "variable 5 can be at most 6"},
        {"within above the limit", withinDesign(5, {10, 10, 10, 10}),
         "variable 4 can be at most 9"},
        {"split plot between limit", splitPlotDesign(100, {10, 10}, {2}),
         "between subject variable 2 can be at most 9"},
        {"latin square of 1", latinSquareDesign(1, 1), "size of the Latin square"},
        {"latin square of 501", latinSquareDesign(501, 1), "not 501"},
        {"letters above 26", latinSquareDesign(27, 0), "only be shown in numbers"},
        {"too large", splitPlotDesign(100, std::vector<int>(10, 2), {10, 10, 7, 7, 2}),
         "too large"},
    };
    for (const auto& c : cases) {
        try {
            CheckDesign(c.design);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DesignError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

TEST(DesignSize, RefusesLabelsMissingForAVariable)
{
    DesignParameters p = betweenDesign(1, {2, 2});
    p.VariableLabels.pop_back();
    EXPECT_THROW(CheckDesign(p), DesignError);
}

// Any other text is a name, but a line break would split a listing line in two.
TEST(DesignSize, RefusesNamesWithLineBreaks)
{
    for (const std::string& name :
         std::vector<std::string>{"a\nb", "a\r", std::string("a\0b", 3)}) {
        EXPECT_THROW(CheckDesign(withinDesign(1, {2}, {name})), DesignError);
        EXPECT_THROW(CheckDesign(splitPlotDesign(1, {2}, {2, 2}, {"ok", name})), DesignError);
    }
    EXPECT_NO_THROW(
        CheckDesign(withinDesign(1, {2, 2}, {"tab\there, and \"quotes\"", "Ünïcödé ✓"})));
}
