// Program-wide constants of the editor: names, addresses and the environment switches.
#pragma once

#include <QString>

namespace mozaro::app {

/// Set by every test: no file types, desktop files or icons are written for the user.
inline constexpr const char* EnvNoRegister = "MOZARO_NO_REGISTER";
/// Set by tests (or implied by the offscreen platform): Qt's own dialogs instead of native ones.
inline constexpr const char* EnvTest = "MOZARO_TEST";

/// True when file dialogs must be Qt's widget dialogs (tests, offscreen platform).
bool UseWidgetDialogs();

}  // namespace mozaro::app
