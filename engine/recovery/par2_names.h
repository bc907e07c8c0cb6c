#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The names of a recovery set's files, made and read in one place: the index movie.par2 (or
// movie.kpl.par2, as par2 create names it beside a log) and the volumes movie.volNNN+MM.par2.
class CPar2Names {
public:
    // The volume of base's set that starts at exponent first and holds count of its total
    // blocks: as many digits as the total needs, at least three and two.
    static std::string Volume(const std::string& base, std::size_t first, std::size_t count,
                              std::size_t total);
    // Whether fileName is a recovery file: it ends in ".par2".
    static bool IsRecoveryFile(std::string_view fileName);
    // Whether fileName is a volume of the set named stem: stem.volNNN+MM.par2.
    static bool IsVolumeOf(std::string_view fileName, std::string_view stem);
    // The name the set of a recovery file goes by, without ".par2", its volume part and a
    // ".kpl" ("movie" for movie.kpl.vol03+02.par2); the name itself when it is none.
    static std::string SetName(std::string_view fileName);

private:
    // Where the volume part (".vol03+02") of a name without ".par2" starts, or npos.
    static std::size_t VolumePart(std::string_view name);
};
