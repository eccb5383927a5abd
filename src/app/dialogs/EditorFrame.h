// The frame editor: makes a new frame file in a given folder.
#pragma once

#include <QDialog>
#include <QString>

namespace mozaro::app {

class TWEditorFrame : public QDialog {
  Q_OBJECT
 public:
  explicit TWEditorFrame(QWidget* Parent = nullptr);
  ~TWEditorFrame() override;

  /// Runs the window; on OK the new frame and its preview are written into the folder Path; true then.
  bool ExecuteShow(const QString& Path);
};

}  // namespace mozaro::app
