#include "cli/ExportOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/OptionValues.h"
#include "cli/OutputFile.h"
#include "generation/AllocationLists.h"
#include "generation/AtomicFolder.h"
#include "generation/DesignExports.h"
#include "generation/GeneratedDesign.h"
#include "generation/GenerationError.h"
#include "generation/RegeneratingCommand.h"
#include "generation/TemporaryFolder.h"
#include "platform/Yield.h"

namespace vexmo::cli {

namespace {

std::string renamedLine(const ExportColumns& columns)
{
    if (columns.renamed.empty())
        return {};
    std::string line = "--safe-names: ";
    for (std::size_t i = 0; i < columns.renamed.size(); ++i) {
        if (i > 0)
            line += ", ";
        line += quotedValue(columns.renamed[i].first) + " -> " + columns.renamed[i].second;
    }
    return line;
}

// The workbook is a zip archive that libxlsxwriter writes to a file of its own: made in
// the private temporary folder, then copied into the output, which is replaced only
// when all of it is there.
void copyInto(const std::filesystem::path& file, OutputFile& out)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                             &std::fclose);
    if (!in)
        throw GenerationError("cannot read the workbook \"" + file.string() +
                              "\": " + std::strerror(errno));
    std::vector<char> chunk(1 << 20);
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0)
        out.write(std::string_view(chunk.data(), count));
    if (std::ferror(in.get()))
        throw GenerationError("cannot read the workbook \"" + file.string() +
                              "\": " + std::strerror(errno));
}

} // namespace

std::string regeneratingCommand(const DesignRequest& request, std::uint64_t seed)
{
    std::vector<std::string> extra = request.formatArguments;
    if (request.output)
        extra.insert(extra.end(), {"--output", request.output->string()});
    if (request.perParticipant)
        extra.insert(extra.end(), {"--per-participant", request.perParticipant->string()});
    return RegeneratingCommandLine(request.design, seed, extra);
}

std::string writeExport(const DesignRequest& request, const GeneratedDesign& design,
                        std::uint64_t seed, OutputFile* out, AtomicFolder* folder,
                        GenerationHost& host)
{
    Yield yield(&host);
    if (request.format == DesignFormat::Listing || request.format == DesignFormat::Json) {
        WriteDesign(request.format, design, RenderInfo{seed}, *out, yield);
        return {};
    }
    const ExportColumns columns =
        ColumnsOf(request.design, request.safeNames ? ColumnNaming::Safe : ColumnNaming::AsTyped);

    if (folder) {
        {
            // The whole design, as --format json writes it; its text goes before the
            // files are made, so that the two never take memory at once.
            StringSink json;
            WriteJson(design, RenderInfo{seed}, json);
            folder->writeFile("design.json", json.text());
        }
        WriteParticipantFiles(design, columns,
                              request.format == DesignFormat::Xlsx ? ParticipantFileFormat::Xlsx
                                                                   : ParticipantFileFormat::Csv,
                              request.byteOrderMark, *folder, yield);
        folder->commit();
        return renamedLine(columns);
    }

    if (request.byteOrderMark)
        out->write(kUtf8ByteOrderMark);
    switch (request.format) {
    case DesignFormat::Csv:
        if (design.parameters.IsAllocationList())
            WriteAllocationCsv(design, *out, &columns.group);
        else
            WriteCsvRows(design, columns, 0, design.rowCount(), true, *out, yield);
        break;
    case DesignFormat::WideCsv:
        WriteWideCsv(design, columns, *out, yield);
        break;
    case DesignFormat::TrialsJson:
        WriteTrialsJson(design, columns, *out, yield);
        break;
    case DesignFormat::Xlsx: {
        TemporaryFolder place;
        const std::filesystem::path file = place.path() / "design.xlsx";
        const ExportInfo info{seed, "vexmo-cli", regeneratingCommand(request, seed)};
        WriteWorkbook(design, columns, info, file,
                      request.output ? request.output->string() : "standard output", yield);
        copyInto(file, *out);
        break;
    }
    case DesignFormat::Listing:
    case DesignFormat::Json:
        break;
    }
    return renamedLine(columns);
}

} // namespace vexmo::cli
