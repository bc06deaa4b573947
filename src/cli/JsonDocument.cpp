#include "cli/JsonDocument.h"

#include <nlohmann/json.hpp>
#include <span>

#include "cli/DesignRequest.h"
#include "cli/DesignTable.h"
#include "vexmo/Version.h"

namespace vexmo::cli {

namespace {

using Json = nlohmann::ordered_json;

Json variablesJson(const std::vector<VariableChoice>& variables, const char* prefix)
{
    Json list = Json::array();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        list.push_back({{"name", variables[i].name},
                        {"column", columnName(prefix, number, variables[i])},
                        {"label", VariableLabel(prefix, number, variables[i].name)},
                        {"levels", variables[i].levels}});
    }
    return list;
}

Json numbers(const std::uint16_t* values, std::size_t count)
{
    return Json(std::span<const std::uint16_t>(values, count));
}

Json conditionsJson(const DesignTable& table)
{
    Json list = Json::array();
    for (std::size_t c = 0; c < table.conditions; ++c) {
        list.push_back({{"condition", c + 1},
                        {"levels", numbers(&table.conditionLevels[c * table.withinColumns],
                                           table.withinColumns)}});
    }
    return list;
}

Json participantsJson(const DesignTable& table, bool between, bool orders)
{
    Json list = Json::array();
    for (std::size_t p = 0; p < table.rows; ++p) {
        Json participant = {{"participant", p + 1}};
        if (between)
            participant["levels"] =
                numbers(&table.betweenLevels[p * table.betweenColumns], table.betweenColumns);
        if (orders)
            participant["order"] = numbers(&table.orders[p * table.conditions], table.conditions);
        list.push_back(std::move(participant));
    }
    return list;
}

std::size_t productOf(const std::vector<VariableChoice>& variables)
{
    std::size_t product = 1;
    for (const VariableChoice& variable : variables)
        product *= static_cast<std::size_t>(variable.levels);
    return product;
}

} // namespace

std::string JsonDocument::build(const DesignRequest& request, std::uint64_t seed,
                                const DesignTable& table)
{
    Json document = {{"program", "vexmo-cli"},
                     {"version", kVersionText},
                     {"kind", request.command},
                     {"seed", seed}};
    Json parameters;
    Json design;
    switch (request.designType) {
    case BetweenSubjects:
        parameters = {{"participantsPerCondition", request.participants},
                      {"variables", variablesJson(request.variables, "V")},
                      {"numberOfConditions", productOf(request.variables)},
                      {"totalParticipants", table.rows}};
        design = {{"participants", participantsJson(table, true, false)}};
        break;
    case WithinSubjects:
        parameters = {{"participants", request.participants},
                      {"variables", variablesJson(request.variables, "V")},
                      {"numberOfConditions", table.conditions}};
        // Random orders leave the document as it always was.
        if (request.order != WithinSubjectsOrder::Random)
            parameters["order"] =
                request.order == WithinSubjectsOrder::Latin ? "latin" : "balanced";
        design = {{"conditions", conditionsJson(table)},
                  {"participants", participantsJson(table, false, true)}};
        break;
    case SplitPlot:
        parameters = {{"participantsPerCondition", request.participants},
                      {"betweenVariables", variablesJson(request.betweenVariables, "BV")},
                      {"withinVariables", variablesJson(request.withinVariables, "WV")},
                      {"numberOfBetweenConditions", productOf(request.betweenVariables)},
                      {"numberOfWithinConditions", table.conditions},
                      {"totalParticipants", table.rows}};
        design = {{"withinConditions", conditionsJson(table)},
                  {"participants", participantsJson(table, true, true)}};
        break;
    case LatinSquare: {
        parameters = {{"size", request.size}, {"symbols", request.letters ? "letters" : "numbers"}};
        // The cyclic square leaves the document as it always was.
        if (request.method != LatinSquareMethod::Cyclic) {
            parameters["method"] =
                request.method == LatinSquareMethod::Uniform ? "uniform" : "balanced";
            parameters["rows"] = table.rows;
        }
        const auto size = static_cast<std::size_t>(request.size);
        Json rows = Json::array();
        for (std::size_t i = 0; i < table.rows; ++i) {
            const std::uint16_t* row = &table.square[i * size];
            if (request.letters) {
                Json letters = Json::array();
                for (std::size_t j = 0; j < size; ++j)
                    letters.push_back(std::string(1, static_cast<char>('A' + row[j] - 1)));
                rows.push_back(std::move(letters));
            } else {
                rows.push_back(numbers(row, size));
            }
        }
        design = {{"rows", std::move(rows)}};
        break;
    }
    default:
        break;
    }
    document["parameters"] = std::move(parameters);
    document["title"] = table.title;
    document["design"] = std::move(design);
    return document.dump() + "\n";
}

} // namespace vexmo::cli
