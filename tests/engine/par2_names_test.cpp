/*
 * Checks that volume names are built and parsed by the same rule, so that a set's volumes can be
 * found again from their names.
 */
#include "engine/recovery/par2_names.h"

#include <gtest/gtest.h>

#include <string>

TEST(Par2Names, VolumesAreMadeAndReadByOneRule) {
    EXPECT_EQ(CPar2Names::Volume("d/m", 3, 1, 40), "d/m.vol003+01.par2");
    EXPECT_EQ(CPar2Names::Volume("m", 12, 1, 12000), "m.vol00012+00001.par2");
    const struct {
        const char* name;
        const char* set;
        bool volumeOfM;
    } cases[] = {
        {"m.par2", "m", false},
        {"m.vol003+01.par2", "m", true},
        {"m.kpl.par2", "m", false},
        {"m.kpl.vol00+01.par2", "m", false},
        {"m.vol3.par2", "m.vol3", false},
        {"m.vol+1.par2", "m.vol+1", false},
        {"m.volx+1.par2", "m.volx+1", false},
        {"m.vol.vol01+01.par2", "m.vol", false},
        {"m.003", "m.003", false},
    };
    // Only a last .volN+N with digits on both sides is stripped along with .par2; otherwise the
    // text stays in the set's name, as in m.vol3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPar2Names::SetName(c.name), c.set);
        EXPECT_EQ(CPar2Names::IsVolumeOf(c.name, "m"), c.volumeOfM);
    }
    // What is made is read back.
    EXPECT_TRUE(CPar2Names::IsVolumeOf(CPar2Names::Volume("m", 7, 2, 30), "m"));
    EXPECT_TRUE(CPar2Names::IsVolumeOf("m.kpl.vol00+01.par2", "m.kpl"));
}
