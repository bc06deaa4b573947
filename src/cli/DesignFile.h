#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vexmo::cli {

// A file's bytes as read for check and report: a listing, or a JSON document.
struct DesignFileBytes
{
    std::unique_ptr<char[]> data; // a regular file's content, read in one piece
    std::string read;             // anything else's (a pipe, a device), read in chunks
    std::size_t size = 0;

    std::string_view text() const
    {
        return data ? std::string_view(data.get(), size) : std::string_view(read);
    }
};

// Reads a file named on the command line whole, refusing by its size what cannot be a
// design file of Vexmo's, and an endless device before it exhausts the memory. Every
// failure is a usage error (status 2) naming the file. "-" is standard input.
DesignFileBytes ReadDesignFile(const std::string& name);

} // namespace vexmo::cli
