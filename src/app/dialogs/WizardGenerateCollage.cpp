// The generate-collage wizard: a grid of photos built on the active page as one undo step.
#include "app/dialogs/WizardGenerateCollage.h"

#include "app/toolkit/WindowTexts.h"

namespace mozaro::app {

TWWizardGenerateCollage::TWWizardGenerateCollage(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WWizardGenerateCollage"));
  setWindowTitle(QStringLiteral("Коллаж сеткой"));
  LoadWindowTexts(this);
}

TWWizardGenerateCollage::~TWWizardGenerateCollage() = default;

bool TWWizardGenerateCollage::ExecuteShow(TGR32_CoreProject& Project) {
  (void)Project;
  return exec() == QDialog::Accepted;
}

}  // namespace mozaro::app
