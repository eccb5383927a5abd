// Program-wide constants of the editor: names, extensions, addresses and environment switches.
#pragma once

#include <QString>

namespace mozaro::app {

inline constexpr const char* ProjectExtension = ".cpf";
inline constexpr const char* TemplateExtension = ".ctf";
inline constexpr const char* ProjectMimeType = "application/x-mozaro-project";
inline constexpr const char* TemplateMimeType = "application/x-mozaro-template";
inline constexpr const char* DesktopFileName = "mozaro.desktop";

/// The product site, the on-line tutorial and the samples page (the help menu opens them).
inline constexpr const char* SiteAddress = "https://tessaly.org/mozaro/";
inline constexpr const char* TutorialAddress = "https://tessaly.org/mozaro/tutorial/";
inline constexpr const char* ExampleAddress = "https://tessaly.org/mozaro/samples/";

/// Set by every test: no file types, desktop files or icons are written for the user.
inline constexpr const char* EnvNoRegister = "MOZARO_NO_REGISTER";
/// Set by tests (or implied by the offscreen platform): Qt's own dialogs instead of native ones.
inline constexpr const char* EnvTest = "MOZARO_TEST";
/// Overrides the single-instance server name (parallel tests each use their own).
inline constexpr const char* EnvInstanceName = "MOZARO_INSTANCE";

/// True when file dialogs must be Qt's widget dialogs (tests, offscreen platform).
bool UseWidgetDialogs();

}  // namespace mozaro::app
