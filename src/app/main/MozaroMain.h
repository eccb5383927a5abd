// The editor's main window.
#pragma once

#include <QMainWindow>

namespace mozaro::app {

/// The main window: menus, tool bar, the project view, the galleries and the layer panel.
class TWMozaroMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TWMozaroMain(QWidget* Parent = nullptr);
};

}  // namespace mozaro::app
