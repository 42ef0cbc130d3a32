// What every fuzz target shares: the one-time set-up of the process and the files an
// input is written to.
//
// Init wires the layers (InstallCoreHooks), gives the process a private home, registry
// and working folder (so a statement that writes a file writes it there), keeps message
// boxes quiet, and forbids starting outside programs: an input may be a statement that
// runs one, and a fuzzer must never run what random bytes name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cvfuzz {

// Once per process; later calls do nothing. Every target calls it first.
void Init();
// The process's private folder (also the working folder after Init).
const std::string &TempDir();
// Writes the input to a file of that name in the private folder and returns its path.
std::string WriteInputFile(const char *name, const std::uint8_t *data, std::size_t size);
// Clears what one input may leave for the next: pending errors and scripted answers.
void EndInput();

// Writes one input as several files of the private folder: first `count - 1` 4-byte
// little-endian lengths, then the parts in turn, the last one taking what is left (a length
// past the end is cut to what there is).
void WriteInputParts(const std::uint8_t *data, std::size_t size, const char *const *names, int count);
// The Print of a row of the open table `alias`: its object's kind and its first columns
// (at most maxColumns).
std::string PrintRowStatement(const std::string &alias, int maxColumns);
// Fetches the first rows of the open table `alias` (at most maxRows) and runs for each the
// Print of PrintRowStatement, then the statements of perRow; stops where a Fetch fails.
void WalkTableRows(const std::string &alias, int maxRows, int maxColumns, const std::vector<std::string> &perRow);
// With CV_FUZZ_SHOW set, how far an input came: the rows of the table open as `alias`, or
// the first error when none is.
void ShowOutcome(const char *what, const std::string &alias);

}  // namespace cvfuzz
