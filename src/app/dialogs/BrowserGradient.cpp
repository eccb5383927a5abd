// The gradient browser: chooses a gradient from the gallery or designs one.
#include "app/dialogs/BrowserGradient.h"

#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TWBrowserGradient::TWBrowserGradient(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WBrowserGradient"));
  setWindowTitle(QStringLiteral("Выбор градиента"));
  setMinimumSize(800, 665);
  LoadWindowTexts(this);
}

TWBrowserGradient::~TWBrowserGradient() = default;

void TWBrowserGradient::ExecuteShow(TGR32_Gradient& Gradient) {
  (void)Gradient;
  exec();
}

}  // namespace mozaro::app
