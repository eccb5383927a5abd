// The palette a skin's style sheet declares in its head comment.
#pragma once

#include <QPalette>
#include <QString>

namespace mozaro::app {

/// Fusion's standard palette with the colours the sheet's opening comment lists, one
/// "Role: #rrggbb" a line (Window, WindowText, Base, …). Unknown roles and other lines are ignored.
QPalette SkinPalette(const QString& Sheet);

}  // namespace mozaro::app
