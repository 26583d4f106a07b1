// The kit's own test programs drive its low-level script verbs (mouse, track, release, focus,
// notify, drag, drop), which a program's script may not use: each program that links this file
// allows them before its first test.
#include <gtest/gtest.h>

#include "platform/kit/kittest.h"
#include "platform/kit/kittestverbs.h"

namespace {

class KitTestVerbsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { kit::AllowKitTestVerbs(true); }
};

::testing::Environment* const kKitTestVerbsEnvironment = ::testing::AddGlobalTestEnvironment(new KitTestVerbsEnvironment);

}  // namespace
