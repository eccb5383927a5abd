// The texture browser: chooses a texture picture from the gallery or any folder.
#pragma once

#include <QDialog>
#include <QString>

namespace mozaro::app {

class TWBrowserTexture : public QDialog {
  Q_OBJECT
 public:
  explicit TWBrowserTexture(QWidget* Parent = nullptr);
  ~TWBrowserTexture() override;

  /// Runs the window; true when a picture was chosen, Name is then its full file name, else empty.
  bool ExecuteShow(QString& Name);
};

}  // namespace mozaro::app
