#pragma once

#include <string>

// Whole-file helpers for fixtures; they throw on failure so a broken fixture cannot pass.
namespace test_support {

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// A string of n bytes that shows any misplaced or repeated range: byte i is i * 7 + seed.
std::string Pattern(std::size_t n, unsigned seed = 1);

}  // namespace test_support
