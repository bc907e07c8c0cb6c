#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whole-file helpers for fixtures; they throw on failure so a broken fixture cannot pass.
namespace test_support {

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// A string of n bytes that shows any misplaced or repeated range: byte i is i * 7 + seed.
std::string Pattern(std::size_t n, unsigned seed = 1);
// n bytes of a seeded generator: no range of them is found elsewhere in them.
std::string RandomBytes(std::size_t n, unsigned seed);
// Whether Debian's par2 is on the PATH (tests against it skip, with a message, without it).
bool HavePar2();
// A log file as the format lays it out, for names under 255 bytes and under 65535 pieces.
std::string LogBytes(const std::string& name, const std::vector<std::string>& pieces);
// A sparse file of size bytes ending in tail: large sizes cost no disk space or time.
void WriteSparseFile(const std::string& path, std::uint64_t size, const std::string& tail = "");

}  // namespace test_support
