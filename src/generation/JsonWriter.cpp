// The design as one JSON object: what was asked, the seed, and the design.
#include <algorithm>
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
        Json variable = {{"name", variables[i].name},
                         {"column", ColumnName(prefix, number, variables[i])},
                         {"label", VariableLabel(prefix, number, variables[i].name)},
                         {"levels", variables[i].levels}};
        // Only where given, so that a design without labels reads as it always did.
        if (!variables[i].levelLabels.empty())
            variable["levelLabels"] = variables[i].levelLabels;
        list.push_back(std::move(variable));
    }
    return list;
}

Json numbers(const std::uint16_t* values, std::size_t count)
{
    return Json(std::span<const std::uint16_t>(values, count));
}

bool labelled(const std::vector<DesignVariable>& variables)
{
    return std::any_of(variables.begin(), variables.end(),
                       [](const DesignVariable& v) { return !v.levelLabels.empty(); });
}

// The levels of `variables`, each its label where the variable has labels.
Json levelsJson(const std::uint16_t* values, const std::vector<DesignVariable>& variables)
{
    if (!labelled(variables))
        return numbers(values, variables.size());
    Json list = Json::array();
    for (std::size_t v = 0; v < variables.size(); ++v) {
        if (variables[v].levelLabels.empty())
            list.push_back(values[v]);
        else
            list.push_back(variables[v].levelLabels[values[v] - 1u]);
    }
    return list;
}

Json conditionsJson(const CellMatrix& key, const std::vector<DesignVariable>& variables)
{
    Json list = Json::array();
    std::vector<std::uint16_t> levels(key.rows());
    for (std::size_t c = 0; c < key.columns(); ++c) {
        for (std::size_t v = 0; v < key.rows(); ++v)
            levels[v] = key(v, c);
        list.push_back({{"condition", c + 1}, {"levels", levelsJson(levels.data(), variables)}});
    }
    return list;
}

// The participants, streamed one by one: the largest designs have ten million numbers
// in their orders, which as one JSON tree would take hundreds of megabytes.
void writeParticipants(const GeneratedDesign& design, TextSink& out)
{
    const CellMatrix& groups = design.groupLevels;
    const CellMatrix& orders = design.orders;
    std::string text;
    for (std::size_t p = 0; p < design.rowCount(); ++p) {
        Json participant = {{"participant", p + 1}};
        if (!groups.empty())
            participant["levels"] = levelsJson(groups.row(p), design.parameters.GroupVariables());
        if (!orders.empty())
            participant["order"] = numbers(orders.row(p), orders.columns());
        text.clear();
        if (p > 0)
            text += ',';
        text += participant.dump();
        out.write(text);
    }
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
        body = {{"participants", Json::array()}};
        break;
    case DesignKind::WithinSubjects:
        parameters = {{"participants", p.NumberOfParticipants},
                      {"variables", variablesJson(p.Variables, "V")},
                      {"numberOfConditions", design.conditionCount()}};
        // Random orders leave the document as it always was.
        if (p.WithinOrder != WithinSubjectsOrder::Random)
            parameters["order"] = WithinSubjectsOrderName(p.WithinOrder);
        body = {{"conditions", conditionsJson(design.conditionLevels, p.ConditionVariables())},
                {"participants", Json::array()}};
        break;
    case DesignKind::SplitPlot:
        parameters = {{"participantsPerCondition", p.NumberOfParticipants},
                      {"betweenVariables", variablesJson(p.BetweenVariables, "BV")},
                      {"withinVariables", variablesJson(p.WithinVariables, "WV")},
                      {"numberOfBetweenConditions", p.NumberOfBetweenConditions()},
                      {"numberOfWithinConditions", design.conditionCount()},
                      {"totalParticipants", design.rowCount()}};
        body = {
            {"withinConditions", conditionsJson(design.conditionLevels, p.ConditionVariables())},
            {"participants", Json::array()}};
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
    const std::string text = document.dump();
    // "participants", when there are any, comes last: its empty array is filled in place.
    constexpr std::string_view kEmptyEnd = "\"participants\":[]}}";
    if (p.DesignType == DesignKind::LatinSquare || !text.ends_with(kEmptyEnd)) {
        out.write(text);
        out.write("\n");
        return;
    }
    out.write(std::string_view(text).substr(0, text.size() - 3));
    writeParticipants(design, out);
    out.write("]}}\n");
}

} // namespace vexmo
