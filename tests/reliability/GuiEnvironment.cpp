// Text layers of the cases draw through Qt's font engine.
#include "GuiEnvironment.h"

namespace {
[[maybe_unused]] ::testing::Environment* const Gui =
    ::testing::AddGlobalTestEnvironment(new mozaro::test::TGuiEnvironment);
}  // namespace
