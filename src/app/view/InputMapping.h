// Qt's mouse and key input in the engine's terms: buttons, shift state and virtual key codes.
#pragma once

#include <cstdint>
#include <optional>

#include <Qt>

#include "raster/TInput.h"

namespace mozaro::app {

/// The engine's button for a Qt button; nothing for the extra buttons the engine does not know.
std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton Button);

/// Keys and buttons held, as the engine's shift state.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);

/// Shift state of a key event: a modifier key counts as held on its own press and as released on
/// its own release, whatever the platform reports in the event's modifiers.
TShiftState KeyShiftStateOf(int QtKey, Qt::KeyboardModifiers Modifiers, bool Pressed);

/// The virtual key code the engine and the windows use for a Qt key (letters and digits are their
/// upper-case ASCII codes, VK_DELETE is 46, VK_F1 is 112 …); 0 for keys without one.
int32_t VirtualKeyOf(int QtKey);

}  // namespace mozaro::app
