// The design as one JSON object: what was asked, the seed, and the design.
#include <nlohmann/json.hpp>
#include <span>

#include "design/DesignParameters.h"
#include "generation/DesignWriters.h"
#include "generation/GeneratedDesign.h"
#include "vexmo/Version.h"

namespace vexmo {

namespace {

using Json = nlohmann::ordered_json;

Json variablesJson(const std::vector<DesignVariable>& variables, const char* prefix)
{
    Json list = Json::array();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        list.push_back({{"name", variables[i].name},
                        {"column", ColumnName(prefix, number, variables[i])},
                        {"label", VariableLabel(prefix, number, variables[i].name)},
                        {"levels", variables[i].levels}});
    }
    return list;
}

Json numbers(const std::uint16_t* values, std::size_t count)
{
    return Json(std::span<const std::uint16_t>(values, count));
}

Json conditionsJson(const CellMatrix& key)
{
    Json list = Json::array();
    std::vector<std::uint16_t> levels(key.rows());
    for (std::size_t c = 0; c < key.columns(); ++c) {
        for (std::size_t v = 0; v < key.rows(); ++v)
            levels[v] = key(v, c);
        list.push_back({{"condition", c + 1}, {"levels", numbers(levels.data(), levels.size())}});
    }
    return list;
}

Json participantsJson(const GeneratedDesign& design)
{
    const CellMatrix& groups = design.groupLevels;
    const CellMatrix& orders = design.orders;
    Json list = Json::array();
    for (std::size_t p = 0; p < design.rowCount(); ++p) {
        Json participant = {{"participant", p + 1}};
        if (!groups.empty())
            participant["levels"] = numbers(groups.row(p), groups.columns());
        if (!orders.empty())
            participant["order"] = numbers(orders.row(p), orders.columns());
        list.push_back(std::move(participant));
    }
    return list;
}

Json squareJson(const GeneratedDesign& design)
{
    const CellMatrix& square = design.square;
    const bool letters = design.parameters.LatinSquareFormat == LatinSquareSymbols::Letters;
    Json rows = Json::array();
    std::vector<std::uint16_t> symbols(square.columns());
    for (std::size_t i = 0; i < square.rows(); ++i) {
        const std::uint16_t* row = square.row(i);
        if (letters) {
            Json cells = Json::array();
            for (std::size_t j = 0; j < square.columns(); ++j)
                cells.push_back(std::string(1, static_cast<char>('A' + row[j])));
            rows.push_back(std::move(cells));
        } else {
            for (std::size_t j = 0; j < square.columns(); ++j)
                symbols[j] = static_cast<std::uint16_t>(row[j] + 1);
            rows.push_back(numbers(symbols.data(), symbols.size()));
        }
    }
    return rows;
}

} // namespace

void WriteJson(const GeneratedDesign& design, const RenderInfo& info, TextSink& out)
{
    const DesignParameters& p = design.parameters;
    Json document = {{"program", "vexmo-cli"},
                     {"version", kVersionText},
                     {"kind", DesignKindName(p.DesignType)},
                     {"seed", info.seed}};
    Json parameters;
    Json body;
    switch (p.DesignType) {
    case DesignKind::BetweenSubjects:
        parameters = {{"participantsPerCondition", p.NumberOfParticipants},
                      {"variables", variablesJson(p.Variables, "V")},
                      {"numberOfConditions", p.NumberOfConditions()},
                      {"totalParticipants", design.rowCount()}};
        body = {{"participants", participantsJson(design)}};
        break;
    case DesignKind::WithinSubjects:
        parameters = {{"participants", p.NumberOfParticipants},
                      {"variables", variablesJson(p.Variables, "V")},
                      {"numberOfConditions", design.conditionCount()}};
        // Random orders leave the document as it always was.
        if (p.WithinOrder != WithinSubjectsOrder::Random)
            parameters["order"] = WithinSubjectsOrderName(p.WithinOrder);
        body = {{"conditions", conditionsJson(design.conditionLevels)},
                {"participants", participantsJson(design)}};
        break;
    case DesignKind::SplitPlot:
        parameters = {{"participantsPerCondition", p.NumberOfParticipants},
                      {"betweenVariables", variablesJson(p.BetweenVariables, "BV")},
                      {"withinVariables", variablesJson(p.WithinVariables, "WV")},
                      {"numberOfBetweenConditions", p.NumberOfBetweenConditions()},
                      {"numberOfWithinConditions", design.conditionCount()},
                      {"totalParticipants", design.rowCount()}};
        body = {{"withinConditions", conditionsJson(design.conditionLevels)},
                {"participants", participantsJson(design)}};
        break;
    case DesignKind::LatinSquare:
        parameters = {{"size", p.LatinSquareSize},
                      {"symbols",
                       p.LatinSquareFormat == LatinSquareSymbols::Letters ? "letters" : "numbers"}};
        // The cyclic square leaves the document as it always was.
        if (p.SquareMethod != LatinSquareMethod::Cyclic) {
            parameters["method"] = LatinSquareMethodName(p.SquareMethod);
            parameters["rows"] = design.rowCount();
        }
        body = {{"rows", squareJson(design)}};
        break;
    }
    document["parameters"] = std::move(parameters);
    document["title"] = design.title;
    document["design"] = std::move(body);
    out.write(document.dump());
    out.write("\n");
}

} // namespace vexmo
