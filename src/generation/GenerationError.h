#pragma once

#include <stdexcept>

namespace vexmo {

// A design that cannot be generated as asked (out of range, or too large to hold).
// Raised before any memory is taken or any file is written.
class DesignError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A generation that failed on the file system (the temporary folder or its files).
class GenerationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace vexmo
