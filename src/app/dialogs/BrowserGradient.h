// The gradient browser: chooses a gradient from the gallery or designs one.
#pragma once

#include <QDialog>
#include <QString>

namespace mozaro {
class TGR32_Gradient;
}  // namespace mozaro

namespace mozaro::app {

class TWBrowserGradient : public QDialog {
  Q_OBJECT
 public:
  explicit TWBrowserGradient(QWidget* Parent = nullptr);
  ~TWBrowserGradient() override;

  /// Runs the window on Gradient; on OK Gradient has been assigned the choice.
  void ExecuteShow(TGR32_Gradient& Gradient);
};

}  // namespace mozaro::app
