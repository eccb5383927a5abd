// Applying the current language to a window.
#include "app/toolkit/WindowTexts.h"

#include "app/toolkit/AccessibleNames.h"
#include "app/toolkit/LangControls.h"
#include "catalogues/TQvo_Lang.h"

#include <QWidget>

namespace mozaro::app {

void LoadWindowTexts(QWidget* Window) {
  LoadControl(Lang(), Window);
  // What a screen reader says follows the texts just loaded.
  NameControlsFromTexts(Window);
}

}  // namespace mozaro::app
