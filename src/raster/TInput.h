// Mouse and keyboard input as plain values, handed to the engine by its host.
#pragma once

#include <cstdint>

#include "raster/TSet.h"

namespace mozaro {

enum class TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

/// Keys and buttons held during an input event; ssDouble marks the second press of a double click.
enum class TShiftStateItem : uint8_t {
  ssShift = 0,
  ssAlt = 1,
  ssCtrl = 2,
  ssLeft = 3,
  ssRight = 4,
  ssMiddle = 5,
  ssDouble = 6
};
using TShiftState = TSet<TShiftStateItem>;

/// A mouse cursor by number; 0 is the default arrow, positive numbers are cursors the host
/// registered (loaded from cursor files), negative ones the host's standard shapes.
using TCursor = int32_t;
inline constexpr TCursor crDefault = 0;

}  // namespace mozaro
