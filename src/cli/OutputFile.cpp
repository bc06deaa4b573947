#include "cli/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CliError.h"
#include "cli/Interruption.h"
#include "cli/OptionValues.h"
#include "platform/GenerationHost.h"

namespace vexmo::cli {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

mode_t modeForNewFile()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const std::filesystem::path& folder)
{
    // Makes the rename itself durable; a folder that cannot be opened is no failure of
    // the output, which is complete and in place.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

OutputFile::OutputFile() : m_descriptor(STDOUT_FILENO)
{
    m_buffer.reserve(kBufferSize);
}

OutputFile::OutputFile(const std::filesystem::path& target)
    : m_target(target), m_shownName(quotedValue(target.string()))
{
    m_buffer.reserve(kBufferSize);
    struct stat existing
    {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw outputError("cannot write " + m_shownName + ": it is a folder");

    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe (/dev/null, /dev/stdout): nothing to replace, write to it.
        m_descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_descriptor < 0)
            fail("cannot write", errno);
        return;
    }

    // Replace the file a symbolic link points to, not the link.
    std::error_code ignored;
    if (exists && std::filesystem::is_symlink(std::filesystem::symlink_status(target, ignored)))
        m_target = std::filesystem::canonical(target, ignored);
    if (m_target.empty())
        m_target = target;

    std::filesystem::path folder = m_target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern =
        (folder / ("." + m_target.filename().string() + ".vexmo-XXXXXX")).string();
    m_descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_descriptor < 0) {
        const int error = errno;
        if (error == ENOENT && !std::filesystem::exists(folder, ignored)) {
            throw outputError("cannot write " + m_shownName + ": the folder " +
                              quotedValue(folder.string()) + " does not exist");
        }
        fail("cannot write", error);
    }
    m_temporary = pattern;
    m_replaceTarget = true;

    if (exists) {
        // Keep what the replaced file had; chown works only for root, which is fine.
        ::fchmod(m_descriptor, existing.st_mode & 07777);
        [[maybe_unused]] const int owned = ::fchown(m_descriptor, existing.st_uid, existing.st_gid);
    } else {
        ::fchmod(m_descriptor, modeForNewFile());
    }
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        discard();
}

void OutputFile::write(std::string_view text)
{
    if (m_buffer.size() + text.size() > kBufferSize) {
        flushBuffer();
        if (text.size() > kBufferSize) {
            m_buffer.assign(text);
            flushBuffer();
            return;
        }
    }
    m_buffer.append(text);
}

void OutputFile::flushBuffer()
{
    const char* data = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t written = ::write(m_descriptor, data, left);
        if (Interruption::requested())
            throw GenerationCancelled();
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    m_buffer.clear();
}

void OutputFile::commit()
{
    flushBuffer();
    if (m_replaceTarget) {
        if (::fsync(m_descriptor) != 0)
            fail("cannot write", errno);
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        if (::close(descriptor) != 0)
            fail("cannot write", errno);
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
            fail("cannot replace", errno);
        m_temporary.clear();
        syncFolder(m_target.parent_path().empty() ? "." : m_target.parent_path());
    } else if (m_descriptor != STDOUT_FILENO) {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        if (::close(descriptor) != 0)
            fail("cannot write", errno);
    }
    m_committed = true;
}

void OutputFile::fail(const std::string& what, int error)
{
    discard();
    const std::string where = m_target.empty() ? "to standard output" : m_shownName;
    throw outputError(what + " " + where + ": " + std::strerror(error));
}

void OutputFile::discard()
{
    if (m_descriptor >= 0 && m_descriptor != STDOUT_FILENO)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

} // namespace vexmo::cli
