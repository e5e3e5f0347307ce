// Shared pieces of the turmite program's tests: the toolkit started in
// batch mode once, a fresh zone per test, and tapes and turmites made there.
#pragma once

#include <gtest/gtest.h>

#include "TapeSpace.h"
#include "Turmite.h"

namespace cohort::test {

class TurmiteTest : public ::testing::Test {
  protected:
    Zone_c* zone = nullptr;

    void SetUp() override;
    void TearDown() override;

    TapeSpace* newTape(unsigned x, unsigned y, unsigned symbols = 4);
    Turmite* newTurmite(TapeSpace* tape, int states = 16, int symbols = 4, int moves = 4);
};

} // namespace cohort::test
