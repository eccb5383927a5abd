// The filter settings dialog: a filter's look from presets or tuned by hand.
#include "app/dialogs/FilterProperty.h"

#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TWFilterProperty::TWFilterProperty(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WFilterProperty"));
  setWindowTitle(QStringLiteral("Настройки фильтра"));
  LoadWindowTexts(this);
}

TWFilterProperty::~TWFilterProperty() = default;

bool TWFilterProperty::ExecuteShow(TGR32_CoreFilter& Filter) {
  (void)Filter;
  return exec() == QDialog::Accepted;
}

}  // namespace mozaro::app
