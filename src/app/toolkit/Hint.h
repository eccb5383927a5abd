// The balloon hint that points at a field holding an invalid value.
#pragma once

#include <QLabel>
#include <QPointer>

namespace mozaro::app {

/// The balloon hint WHint of the dialogs: a small tool-tip window beside a field, anchored at 90 %
/// of the field's width and height. It shows only while active; the dialog activates it for its
/// run and deactivates it at the end.
class TWHint : public QLabel {
  Q_OBJECT
 public:
  explicit TWHint(QWidget* Parent);

  void Activate() { FActive = true; }
  /// Deactivates and hides.
  void Deactivate();
  bool Active() const { return FActive; }

  /// Shows Text beside Field (when active); replaces a hint shown before.
  void ShowHint(QWidget* Field, const QString& Text);
  /// Hides the hint; the field it pointed at is forgotten.
  void HideHint();
  /// The field the hint points at while shown.
  QWidget* Field() const { return FField; }

  /// Where the hint's corner goes for Field, in the field's own coordinates: 90 % of its size.
  static QPoint Anchor(const QSize& FieldSize);

 private:
  bool FActive = false;
  QPointer<QWidget> FField;
};

}  // namespace mozaro::app
