/*
 * Builds volume names and takes recovery file names apart again. The reading side works from the
 * end of the name: it strips the extension, looks for the last volume part with VolumePart, and
 * what stands before that leads to the set's name.
 */
#include "engine/recovery/par2_names.h"

#include <algorithm>

namespace {

constexpr std::string_view kExtension = ".par2";

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CPar2Names::Volume(const std::string& base, std::size_t first, std::size_t count,
                               std::size_t total) {
    // The widths come from total, so the names of a set line up: with 1000 blocks both numbers get
    // four digits, with 100 both get three.
    std::size_t firstDigits = 3;
    std::size_t countDigits = 2;
    for (std::size_t limit = 1000; limit <= total; limit *= 10) ++firstDigits;
    for (std::size_t limit = 100; limit <= total; limit *= 10) ++countDigits;
    auto padded = [](std::size_t value, std::size_t digits) {
        std::string text = std::to_string(value);
        return std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
    };
    return base + ".vol" + padded(first, firstDigits) + "+" + padded(count, countDigits) +
           std::string(kExtension);
}

bool CPar2Names::IsRecoveryFile(std::string_view fileName) {
    return fileName.ends_with(kExtension);
}

std::size_t CPar2Names::VolumePart(std::string_view name) {
    // Searched from the end, so that a ".vol" inside the set's own name is passed over when a
    // volume part follows it.
    const std::size_t vol = name.rfind(".vol");
    if (vol == std::string_view::npos) return vol;
    const std::string_view numbers = name.substr(vol + 4);
    const std::size_t plus = numbers.find('+');
    return plus != std::string_view::npos && AllDigits(numbers.substr(0, plus)) &&
                   AllDigits(numbers.substr(plus + 1))
               ? vol
               : std::string_view::npos;
}

bool CPar2Names::IsVolumeOf(std::string_view fileName, std::string_view stem) {
    if (!IsRecoveryFile(fileName)) return false;
    const std::string_view name = fileName.substr(0, fileName.size() - kExtension.size());
    // The position has to match as well: a.vol1+1.vol2+1.par2 belongs to a.vol1+1, not to a.
    return VolumePart(name) == stem.size() && name.starts_with(stem);
}

std::string CPar2Names::SetName(std::string_view fileName) {
    if (!IsRecoveryFile(fileName)) return std::string(fileName);
    std::string_view base = fileName.substr(0, fileName.size() - kExtension.size());
    if (const std::size_t vol = VolumePart(base); vol != std::string_view::npos) {
        base = base.substr(0, vol);
    }
    // Done once the volume part is gone, as ".kpl" stands before it.
    if (base.ends_with(".kpl")) base.remove_suffix(4);
    return std::string(base);
}
