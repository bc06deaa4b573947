// Lays out a report described in JSON on standard input, so that the report tests can
// feed the pictures and pages any counts they like and read the result back.
//   report_sample html|pdf [a4|letter|locale] < description.json > report
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "report/BarChartFigure.h"
#include "report/BinnedCounts.h"
#include "report/HeatMapFigure.h"
#include "report/HtmlReport.h"
#include "report/ImbalanceFigure.h"
#include "report/LatinSquareFigure.h"
#include "report/PdfReport.h"
#include "report/ReportDocument.h"

using nlohmann::json;

namespace {

// Builds the counts first and then hands them to the figure. "rows", "columns" and the four axis
// names are required, and at() throws when one is missing, which main reports. "matrix" and "each"
// are both optional and both add to the counts, so a sample may use either one or the two
// together.
std::shared_ptr<const vexmo::Figure> heatMap(const json& sample)
{
    // Only the exact word "impossible" rules the diagonal out; a missing key or another word
    // leaves it possible.
    const auto diagonal = sample.value("diagonal", "possible") == "impossible"
                              ? vexmo::BinnedCounts::Diagonal::Impossible
                              : vexmo::BinnedCounts::Diagonal::Possible;
    vexmo::BinnedCounts counts(sample.at("rows").get<std::int64_t>(),
                               sample.at("columns").get<std::int64_t>(), 100, diagonal);
    if (sample.contains("matrix")) {
        // Row and column numbers come from the position in the JSON arrays, from 0, so a cell to
        // be left empty still needs its 0 to keep later cells in place.
        std::int64_t r = 0;
        for (const json& row : sample.at("matrix")) {
            std::int64_t c = 0;
            for (const json& n : row)
                counts.add(r, c++, n.get<std::uint64_t>());
            ++r;
        }
    }
    if (sample.contains("each")) {
        // Adds the same number to each cell, passing over the diagonal when it is impossible: 3
        // rows by 3 columns with "each" 5 makes 6 additions, 30 in total.
        for (std::int64_t r = 0; r < counts.rows(); ++r)
            for (std::int64_t c = 0; c < counts.columns(); ++c)
                if (diagonal == vexmo::BinnedCounts::Diagonal::Possible || r != c)
                    counts.add(r, c, sample.at("each").get<std::uint64_t>());
    }
    // The counts are moved into the figure, so nothing may read them after this statement.
    return std::make_shared<vexmo::HeatMapFigure>(
        std::move(counts), vexmo::HeatMapFigure::Axis{sample.at("row"), sample.at("rowPlural")},
        vexmo::HeatMapFigure::Axis{sample.at("column"), sample.at("columnPlural")},
        sample.value("scale", std::string("times per cell")));
}

} // namespace

// Exits with 2 when the format argument is missing, 1 when reading, laying out or writing fails,
// and 0 otherwise. Messages go to standard error, so that standard output carries nothing but the
// report.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: report_sample html|pdf [a4|letter|locale] < description.json\n";
        return 2;
    }
    try {
        // Malformed JSON throws here, and a missing required key throws from at() further down;
        // both end in the catch below.
        const json description = json::parse(std::cin);
        vexmo::ReportDocument document(description.at("title").get<std::string>());
        // Blocks enter the document in the order given. The first key that matches in this chain
        // decides the kind, so a block with both "heading" and "paragraph" adds just the heading,
        // and one with none of these keys adds nothing.
        for (const json& block : description.at("blocks")) {
            // Read for each block but passed on only with figures; it is empty when the block
            // gives none.
            const std::string caption = block.value("caption", std::string());
            if (block.contains("heading"))
                document.addHeading(block.at("heading"));
            else if (block.contains("paragraph"))
                document.addParagraph(block.at("paragraph"));
            else if (block.contains("fields"))
                document.addFields(
                    block.at("fields").get<std::vector<std::pair<std::string, std::string>>>());
            else if (block.contains("list"))
                document.addList(block.at("list").get<std::vector<std::string>>());
            else if (block.contains("command"))
                document.addCommand(block.at("command").get<std::vector<std::string>>());
            else if (block.contains("heatmap"))
                document.addFigure(heatMap(block.at("heatmap")), caption);
            else if (block.contains("latin"))
                document.addFigure(
                    std::make_shared<vexmo::LatinSquareFigure>(
                        block["latin"].at("order").get<int>(),
                        block["latin"].value("rows", block["latin"].at("order").get<int>()),
                        block["latin"].at("cells").get<std::vector<std::int32_t>>(),
                        block["latin"].at("names").get<std::vector<std::string>>()),
                    caption);
            else if (block.contains("groups"))
                document.addFigure(
                    std::make_shared<vexmo::BarChartFigure>(vexmo::GroupSizeChart(
                        block["groups"].value("strata", std::vector<std::string>()),
                        block["groups"].at("sizes").get<std::vector<std::vector<std::int64_t>>>())),
                    caption);
            else if (block.contains("imbalance"))
                document.addFigure(
                    std::make_shared<vexmo::ImbalanceFigure>(vexmo::RunningImbalance(
                        block["imbalance"].at("enrolments").get<std::vector<std::int64_t>>(),
                        block["imbalance"].at("conditions").get<std::int64_t>())),
                    caption);
        }
        // The whole report is made in memory before a byte is written, so an exception during
        // layout leaves standard output empty.
        std::string out;
        if (std::string(argv[1]) == "html") {
            out = vexmo::WriteHtmlReport(document);
        } else {
            // Without a second argument, or with one other than "a4" or "letter", the paper comes
            // from the environment.
            const std::string paper = argc > 2 ? argv[2] : "locale";
            out = vexmo::WritePdfReport(document, paper == "a4" ? vexmo::Paper::A4
                                                  : paper == "letter"
                                                      ? vexmo::Paper::Letter
                                                      : vexmo::PaperFromEnvironment());
        }
        // Writing by size keeps zero bytes, which a PDF may hold and which would end a C string.
        std::fwrite(out.data(), 1, out.size(), stdout);
        // Flushing before the return lets a failure to write the buffered bytes show in the exit
        // status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "report_sample: " << error.what() << '\n';
        return 1;
    }
}
