#include "generation/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generation/GenerationError.h"

namespace vexmo {

namespace {

std::filesystem::path systemTemporaryFolder()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return "/tmp";
}

} // namespace

TemporaryFolder::TemporaryFolder()
{
    const std::filesystem::path parent = systemTemporaryFolder();
    std::string pattern = (parent / "vexmo-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw GenerationError("Cannot make a temporary folder in \"" + parent.string() +
                              "\": " + std::strerror(errno));
    }
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace vexmo
