// The frame editor: makes a new frame file in a given folder.
#include "app/dialogs/EditorFrame.h"

#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TWEditorFrame::TWEditorFrame(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WEditorFrame"));
  setWindowTitle(QStringLiteral("Редактор рамок"));
  setMinimumSize(800, 600);
  LoadWindowTexts(this);
}

TWEditorFrame::~TWEditorFrame() = default;

bool TWEditorFrame::ExecuteShow(const QString& Path) {
  (void)Path;
  return exec() == QDialog::Accepted;
}

}  // namespace mozaro::app
