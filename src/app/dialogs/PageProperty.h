// The page property dialog: the page's contour and frame, applied live.
#pragma once

#include <QDialog>

namespace mozaro {
class TGR32_CorePage;
}  // namespace mozaro

namespace mozaro::app {

class TWPageProperty : public QDialog {
  Q_OBJECT
 public:
  explicit TWPageProperty(QWidget* Parent = nullptr);
  ~TWPageProperty() override;

  /// Runs the window on Page; false at once without a page, else true unless it was cancelled.
  bool ExecuteShow(TGR32_CorePage* Page);
};

}  // namespace mozaro::app
