// Applying the current language to a window.
#include "app/lang/WindowTexts.h"

namespace mozaro::app {

void LoadWindowTexts(QWidget* Window) { static_cast<void>(Window); }

}  // namespace mozaro::app
