// The shape editor: makes a new shape file in a given folder.
#pragma once

#include <QDialog>
#include <QString>

namespace mozaro::app {

class TWEditorShape : public QDialog {
  Q_OBJECT
 public:
  explicit TWEditorShape(QWidget* Parent = nullptr);
  ~TWEditorShape() override;

  /// Runs the window; on OK the new shape and its preview are written into the folder Path; true then.
  bool ExecuteShow(const QString& Path);
};

}  // namespace mozaro::app
