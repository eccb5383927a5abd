// The filter settings dialog: a filter's look from presets or tuned by hand.
#pragma once

#include <QDialog>

namespace mozaro {
class TGR32_CoreFilter;
}  // namespace mozaro

namespace mozaro::app {

class TWFilterProperty : public QDialog {
  Q_OBJECT
 public:
  explicit TWFilterProperty(QWidget* Parent = nullptr);
  ~TWFilterProperty() override;

  /// Runs the window on Filter (already in a photo layer's collection); false only when cancelled.
  bool ExecuteShow(TGR32_CoreFilter& Filter);
};

}  // namespace mozaro::app
