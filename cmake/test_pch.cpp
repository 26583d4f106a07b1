// The program that owns the test programs' shared precompiled header (see hl_test_pch in
// cmake/halcyon.cmake); it holds one trivial test so that it links and runs like the others.
#include <gtest/gtest.h>

TEST(PrecompiledHeader, Builds) { SUCCEED(); }
