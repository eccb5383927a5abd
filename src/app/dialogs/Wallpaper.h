// "Сделать фоном рабочего стола": the active page as the desktop wallpaper.
#pragma once

class QWidget;

namespace mozaro {
class TGR32_CoreProject;
}

namespace mozaro::app {

class TWProgressBar;

/// Renders the active page at full size under the progress window ("LANG_IMAGE_SAVE"), writes it
/// to the user's "Wallpaper/Wallpaper.bmp" (replacing the last one) and makes it the desktop's
/// wallpaper. A desktop that cannot be told, or a file that cannot be written, gets a message
/// saying so (and where the picture is when it was written). True when the wallpaper was set. Progress
/// is the main window's progress window (null: a fresh one).
/// Nothing happens while busy or without an active page.
bool RunSetWallpaper(QWidget* Main, TGR32_CoreProject& Project, TWProgressBar* Progress = nullptr);

}  // namespace mozaro::app
