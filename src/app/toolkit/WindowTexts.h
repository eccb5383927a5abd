// Applying the current language to a window: captions, hints and items by object name.
#pragma once

class QWidget;

namespace mozaro::app {

/// Loads the texts of Window (and its named children) from the current language tree, under the
/// window's object name. Does nothing when no language is loaded or the window has no entry; the
/// built-in texts then stay. Either way the controls' accessible names are derived from the texts
/// shown (NameControlsFromTexts).
void LoadWindowTexts(QWidget* Window);

}  // namespace mozaro::app
