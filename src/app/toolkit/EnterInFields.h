// Enter in a field commits the field; it never presses the dialog's default button.
#pragma once

class QWidget;

namespace mozaro::app {

/// Makes Enter and Return in Dialog's fields commit the field only: the field takes the key as usual
/// (a spin box or line edit interprets its text and reports editingFinished), and the key then stops at
/// the dialog instead of pressing its default button. Enter on a focused button still presses it.
void KeepEnterInFields(QWidget* Dialog);

}  // namespace mozaro::app
