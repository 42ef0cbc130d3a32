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

namespace cvfuzz {

// Once per process; later calls do nothing. Every target calls it first.
void Init();
// The process's private folder (also the working folder after Init).
const std::string &TempDir();
// Writes the input to a file of that name in the private folder and returns its path.
std::string WriteInputFile(const char *name, const std::uint8_t *data, std::size_t size);
// Clears what one input may leave for the next: pending errors and scripted answers.
void EndInput();

}  // namespace cvfuzz
