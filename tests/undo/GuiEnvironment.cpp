// Text layers in the random sequences draw real glyphs, so that stretched text refits to its
// target as in the editor.
#include "GuiEnvironment.h"

namespace {
[[maybe_unused]] ::testing::Environment* const Gui =
    ::testing::AddGlobalTestEnvironment(new mozaro::test::TGuiEnvironment);
}  // namespace
