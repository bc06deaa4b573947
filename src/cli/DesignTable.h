#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/DesignRequest.h"

namespace vexmo::cli {

// A generated design read back from its listing, the one source of truth for the
// CSV and JSON forms. Tables are row-major; every value is a whole number as the
// listing shows it (levels from 1, condition numbers from 1, Latin-square cells
// from 1, which letters show as A, B, ...).
struct DesignTable
{
    std::string title;
    std::size_t rows = 0; // participants, or rows of the square

    std::size_t betweenColumns = 0;           // between subjects: variables; split plot: B
    std::vector<std::uint16_t> betweenLevels; // rows x betweenColumns

    std::size_t conditions = 0;                 // within conditions (within, split plot)
    std::size_t withinColumns = 0;              // variables that make a within condition
    std::vector<std::uint16_t> conditionLevels; // conditions x withinColumns
    std::vector<std::uint16_t> orders;          // rows x conditions: condition numbers

    // Latin square: rows x size cells, 1 to size (a balanced square of odd size has
    // 2 x size rows)
    std::vector<std::uint16_t> square;
};

// Reads the listing the generators wrote for `request`. Throws std::runtime_error when
// the text is not the listing of that design (which would be a fault of the program).
DesignTable readDesignTable(const DesignRequest& request, std::string_view listing);

} // namespace vexmo::cli
