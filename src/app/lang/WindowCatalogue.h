// The catalogue of the program's windows by name: what the language file is generated from.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace mozaro::app {

/// One window of the catalogue: its object name (the group of its texts in the language file) and how
/// to make a fresh instance with its built-in texts.
struct TWindowEntry {
  QString Name;
  std::unique_ptr<QWidget> (*Create)() = nullptr;
};

/// Every window whose texts the language file carries, in the file's order.
const std::vector<TWindowEntry>& WindowCatalogue();

}  // namespace mozaro::app
