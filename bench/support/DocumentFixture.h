#pragma once
// What the document benchmarks share: an outline of 100,000 tasks, five levels deep, half of
// them with notes, stored in the own format, and the floors the work is measured against.
#include "document/Task.h"
#include "framework/files/FolderItem.h"
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace bench {

constexpr int TaskCount = 100'000;

std::vector<Task> const& Outline();
TaskRefs const& OutlineRefs();
// The own format's member text of the outline.
std::string const& MemberText();
// The outline saved in the own format in a temporary folder, made on first use.
fw::FolderItem const& DocumentFile();
void RemoveDocumentFile();

// The reading floor: the file read, its member inflated and checked by libzip, and split
// into lines. Returns the number of lines.
std::size_t ReadInflateAndSplit(fw::FolderItem const& file, std::size_t memberSize);
// The writing floor: the text compressed with zlib at level 9. Returns the compressed size.
std::size_t CompressAtLevel9(std::string const& text);

// Shows the usual table and keeps each benchmark's time per iteration for the ratios, by the
// benchmark's function name.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(std::vector<Run> const& runs) override;
    // Prints work / floor against the goal; nothing when either is missing.
    void PrintRatio(char const* what, char const* work, char const* floor, double goal) const;
};

} // namespace bench
