// The generate-collage wizard: a grid of photos built on the active page as one undo step.
#pragma once

#include <QDialog>

namespace mozaro {
class TGR32_CoreProject;
}  // namespace mozaro

namespace mozaro::app {

class TWWizardGenerateCollage : public QDialog {
  Q_OBJECT
 public:
  explicit TWWizardGenerateCollage(QWidget* Parent = nullptr);
  ~TWWizardGenerateCollage() override;

  /// Runs the wizard on the project's active page; true after a confirmed generation.
  bool ExecuteShow(TGR32_CoreProject& Project);
};

}  // namespace mozaro::app
