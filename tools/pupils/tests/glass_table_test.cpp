// The glass table: every entry's index at the helium d line against its catalogue n_d.
#include <gtest/gtest.h>

#include "tools/pupils/glass_table.h"

namespace tolix::pupils {
namespace {

TEST(GlassTable, EveryGlassGivesItsCatalogueIndexAtTheDLine) {
    ASSERT_GE(glass_table().size(), 5u);
    for (const Glass& g : glass_table()) {
        SCOPED_TRACE(std::string(g.name));
        EXPECT_NEAR(sellmeier_index(g, helium_d_line_um), g.n_d, 1e-4);
    }
}

}  // namespace
}  // namespace tolix::pupils
