#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexmo {

enum class ListingKind
{
    Unknown,
    BetweenSubjects,
    WithinSubjects,
    SplitPlot,
    LatinSquare,
};

// What checking a listing found; the command-line tool exits with exitStatus().
struct ListingCheckResult
{
    enum class Verdict
    {
        Holds = 0,       // every property of its kind holds
        Fault = 1,       // a listing of a known kind, with the first fault named
        NotAListing = 2, // no title of a Vexmo listing
    };

    Verdict verdict = Verdict::NotAListing;
    ListingKind kind = ListingKind::Unknown;
    std::string kindName; // "within-subjects design in balanced Latin square orders"
    std::string title;
    std::vector<std::string> summary; // counts and what holds, one line each
    std::size_t faultLine = 0;        // from 1; 0 when the fault is the whole design's
    std::string fault;

    int exitStatus() const { return static_cast<int>(verdict); }
    // The summary lines, or the fault as "line N: ...", ready to print.
    std::string report() const;
};

// Reads a listing that Vexmo wrote (perhaps edited by hand afterwards), works out its
// design from the title and verifies what the design promises: the layout of title,
// legend and key, the numbering, the field format (a comma and one TAB between
// fields, plain decimal numbers), equal group sizes, every order a permutation, the
// Latin property, and for counterbalanced and balanced designs the balance of
// positions and of carry-over. Line ends may be CR LF or LF; blank lines at the end
// and a UTF-8 byte-order mark are ignored.
ListingCheckResult CheckListing(std::string_view text);

} // namespace vexmo
