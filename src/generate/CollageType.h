// The kinds of collage the generator knows, and where their templates live.
#pragma once

#include <cstdint>

#include <QString>

namespace mozaro {

/// The collage kinds the editor offers. Only the grid has an arrangement: the picture and spiral
/// kinds have template folders but build nothing and cannot be saved as templates, and callers
/// check CollageTypeHasArrangement before offering them.
enum class TGR32_CollageType : uint8_t { ctGrid = 0, ctPicture = 1, ctSpiral = 2 };

/// Whether the generator can arrange photos of this kind (the grid only).
constexpr bool CollageTypeHasArrangement(TGR32_CollageType Type) { return Type == TGR32_CollageType::ctGrid; }

/// The template folder of the kind, relative to a data folder: "Collage/Grid", "Collage/Picture"
/// or "Collage/Spiral"; empty for a value outside the three.
QString CollageTemplateFolder(TGR32_CollageType Type);

}  // namespace mozaro
