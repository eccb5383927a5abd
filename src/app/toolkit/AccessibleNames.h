// Accessible names that follow the window's language.
#pragma once

class QWidget;

namespace mozaro::app {

/// Names the controls of Window (and their children, separate windows excluded) from their current
/// texts, so a screen reader speaks the loaded language: a button or tool button is named by its
/// caption, or its hint when it has no caption (an icon-only button), and gets its hint as the
/// description (one with neither keeps its name); a field with a buddy label is named by that label (without the mnemonic mark and a
/// trailing colon). Call it after every language load; a name set by hand is replaced.
void NameControlsFromTexts(QWidget* Window);

}  // namespace mozaro::app
