#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "design/Matrix.h"

namespace vexmo {

struct DesignParameters;
class GenerationHost;
class ListingFileWriter;
class RandomSource;
class Yield;

// What one generation works with: the design record, the random source, the host
// that shows its progress and takes its listing, and the private folder for its files.
struct GenerationContext
{
    DesignParameters& parameters;
    RandomSource& random;
    GenerationHost& host;
    Yield& yield;
    std::filesystem::path folder;

    std::filesystem::path file(const char* name) const { return folder / name; }
};

// The title of a between- or within-subjects listing: the level counts joined by
// " x ", then the one-variable or the several-variables ending.
std::string BuildDesignTitle(const std::vector<int>& levels, int count, const char* oneWayEnding,
                             const char* ending);

// A legend line: the variable's label, " (", its level count, " Levels)".
std::string LegendLine(const std::string& label, int levels);

// The end of every generation: the listing goes to the host, the status text is
// emptied, the listing file deleted, the feedback ended.
void HandOverListing(GenerationContext& context, const std::filesystem::path& listing);

// ConditionLevels(v, c) = level of variable v in condition c + 1 of `count` variables
// with the given levels and `conditions` combinations, the first variable slowest.
void FillConditionLevels(DesignParameters& parameters, Yield& yield, const std::vector<int>& levels,
                         int count, std::int64_t conditions);

// DesignMatrix as rows x conditions, every row holding 1, 2, ..., conditions.
void FillInOrder(DesignParameters& parameters, Yield& yield, std::int64_t rows,
                 std::int64_t conditions);

// DesignMatrix(RandomOrder(s), v) = level of between variable v in combination
// s mod `conditions`, for every slot s: each combination goes to NumberOfParticipants
// participants chosen by the permutation RandomOrder holds.
void AssignBetweenLevels(DesignParameters& parameters, Yield& yield, const std::vector<int>& levels,
                         int count, std::int64_t conditions);

// A within-subjects listing after its title: blank, participant legend, the variables'
// legend lines, blank, and the key from ConditionLevels, its last line the header.
void WriteWithinSubjectsHead(DesignParameters& parameters, Yield& yield, ListingFileWriter& out);

// One data line per row: its number from 1, then each cell, separated by ",<TAB>".
void WriteNumberedRows(DesignParameters& parameters, Yield& yield, ListingFileWriter& out,
                       const CellMatrix& rows);

// The rows of a Latin square (values 0 .. n - 1) in letters or numbers by LatinSquareFormat.
void WriteLatinSquareRows(DesignParameters& parameters, Yield& yield, ListingFileWriter& out,
                          const CellMatrix& square);

void GenerateBetweenSubjectsDesign(GenerationContext& context);
void GenerateWithinSubjectsDesign(GenerationContext& context);
void GenerateSplitPlotDesign(GenerationContext& context);
void GenerateLatinSquareDesign(GenerationContext& context);

} // namespace vexmo
