#pragma once

#include <cstddef>
#include <string>

#include "engine/checksums/checksum_file.h"

// Why the checksum file at path is of no use, as a line for the terminal; empty when it was
// read. errorLine: the line that does not parse, for kMalformed.
std::string SidecarProblem(CChecksumFile::ReadResult result, std::size_t errorLine,
                           const std::string& path);
