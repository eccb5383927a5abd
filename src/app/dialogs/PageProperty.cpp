// The page property dialog: the page's contour and frame, applied live.
#include "app/dialogs/PageProperty.h"

#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TWPageProperty::TWPageProperty(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WPageProperty"));
  setWindowTitle(QStringLiteral("Свойства страницы"));
  LoadWindowTexts(this);
}

TWPageProperty::~TWPageProperty() = default;

bool TWPageProperty::ExecuteShow(TGR32_CorePage* Page) {
  if (!Page) return false;
  return exec() == QDialog::Accepted;
}

}  // namespace mozaro::app
