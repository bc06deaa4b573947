#include "cli/ListingHandOver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "cli/Interruption.h"
#include "cli/OutputFile.h"
#include "generation/GenerationError.h"
#include "generation/ListingFile.h"

namespace vexmo::cli {

void ListingHandOver::processEvents(const GenerationProgress&)
{
    if (Interruption::requested())
        throw GenerationCancelled();
}

void ListingHandOver::handOver(const std::filesystem::path& listingFile)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(listingFile.c_str(), "rb"), &std::fclose);
    if (!file)
        throw GenerationError("Cannot read the listing \"" + listingFile.string() +
                              "\": " + std::strerror(errno));
    std::vector<char> chunk(1 << 20);
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
        m_out.write(std::string_view(chunk.data(), count));
    if (std::ferror(file.get()))
        throw GenerationError("Cannot read the listing \"" + listingFile.string() +
                              "\": " + std::strerror(errno));
}

} // namespace vexmo::cli
