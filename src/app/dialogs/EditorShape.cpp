// The shape editor: makes a new shape file in a given folder.
#include "app/dialogs/EditorShape.h"

#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TWEditorShape::TWEditorShape(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WEditorShape"));
  setWindowTitle(QStringLiteral("Редактор фигур"));
  setMinimumSize(800, 600);
  LoadWindowTexts(this);
}

TWEditorShape::~TWEditorShape() = default;

bool TWEditorShape::ExecuteShow(const QString& Path) {
  (void)Path;
  return exec() == QDialog::Accepted;
}

}  // namespace mozaro::app
