// The texture browser: chooses a texture picture from the gallery or any folder.
#include "app/dialogs/BrowserTexture.h"

#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TWBrowserTexture::TWBrowserTexture(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WBrowserTexture"));
  setWindowTitle(QStringLiteral("Выбор текстуры"));
  setMinimumSize(600, 400);
  LoadWindowTexts(this);
}

TWBrowserTexture::~TWBrowserTexture() = default;

bool TWBrowserTexture::ExecuteShow(QString& Name) {
  Name.clear();
  exec();
  return !Name.isEmpty();
}

}  // namespace mozaro::app
