// Applying the current language to a window.
#include "app/lang/WindowTexts.h"

#include "app/lang/LangControls.h"
#include "catalogues/TQvo_Lang.h"

#include <QWidget>

namespace mozaro::app {

void LoadWindowTexts(QWidget* Window) { LoadControl(Lang(), Window); }

}  // namespace mozaro::app
