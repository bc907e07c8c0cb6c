#pragma once

#include <QByteArray>
#include <array>

// The program's pictures as the PNG files that icon themes ask for beside the SVG (the hicolor
// theme wants at least 48x48). The package and the per-user registration both draw them here,
// so that both hold the same bytes.
namespace desktop {

inline constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The SVG drawn as a square PNG of size pixels; empty when the SVG does not read.
QByteArray IconPng(const QByteArray& svg, int size);

}  // namespace desktop
