/*
 * Translates Qt's mouse buttons, keyboard modifiers and key codes into the engine's button,
 * shift-state and virtual-key values. Each function is a plain mapping with no shared state.
 * KeyShiftStateOf builds on ShiftStateOf and then corrects the entry for the modifier key that is
 * being pressed or released.
 */
#include "app/view/InputMapping.h"

namespace mozaro::app {

// Only left, right and middle map to engine buttons. Back, forward and other extra buttons give
// nothing, and callers then pass the event on to QWidget.
std::optional<TMouseButton> MouseButtonOf(Qt::MouseButton Button) {
  switch (Button) {
    case Qt::LeftButton:
      return TMouseButton::mbLeft;
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    default:
      return std::nullopt;
  }
}

// Only Shift, Alt and Control are mapped, so the Meta modifier is ignored. With the default
// NoButton, no button items are set.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  using enum TShiftStateItem;
  TShiftState Result;
  if (Modifiers & Qt::ShiftModifier) Result.Include(ssShift);
  if (Modifiers & Qt::AltModifier) Result.Include(ssAlt);
  if (Modifiers & Qt::ControlModifier) Result.Include(ssCtrl);
  if (Buttons & Qt::LeftButton) Result.Include(ssLeft);
  if (Buttons & Qt::RightButton) Result.Include(ssRight);
  if (Buttons & Qt::MiddleButton) Result.Include(ssMiddle);
  return Result;
}

TShiftState KeyShiftStateOf(int QtKey, Qt::KeyboardModifiers Modifiers, bool Pressed) {
  using enum TShiftStateItem;
  TShiftState Result = ShiftStateOf(Modifiers);
  std::optional<TShiftStateItem> Own;
  if (QtKey == Qt::Key_Shift) Own = ssShift;
  if (QtKey == Qt::Key_Control) Own = ssCtrl;
  if (QtKey == Qt::Key_Alt) Own = ssAlt;
  // For example, when Ctrl is released while the event's modifiers still report Control, ssCtrl is
  // removed. When Shift is pressed but the modifiers lack it, ssShift is added. Other keys keep
  // the modifiers exactly as reported.
  if (Own) {
    if (Pressed)
      Result.Include(*Own);
    else
      Result.Exclude(*Own);
  }
  return Result;
}

int32_t VirtualKeyOf(int QtKey) {
  // Qt's key values for A–Z and 0–9 already equal their upper-case ASCII codes, so they pass
  // through unchanged.
  if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9)) return QtKey;
  // Function keys are consecutive in both schemes, so Key_F5 gives 0x70 + 4 = 0x74.
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return 0x70 + (QtKey - Qt::Key_F1);
  switch (QtKey) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    // Backtab gets the Tab code; the shift state in the same event tells the two apart. Return and
    // Enter share one code as well.
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return 0xBB;
    case Qt::Key_Comma:
      return 0xBC;
    case Qt::Key_Minus:
      return 0xBD;
    case Qt::Key_Period:
      return 0xBE;
    // Any unlisted key gives 0. Callers still send it on to the engine.
    default:
      return 0;
  }
}

}  // namespace mozaro::app
