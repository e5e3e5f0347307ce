/*
 * Checks that batch toolkit start-up, given no command-line arguments, leaves a usable global zone
 * in place.
 */
#include <gtest/gtest.h>

#include "simtools/toolkitInit.h"

using namespace cohort;

TEST(Smoke, Bootstrap) {
    // Runs batch start-up with no arguments: an argc of zero and a null argv.
    toolkitInitBatch(0, nullptr);
    EXPECT_TRUE(globalZone);
}
