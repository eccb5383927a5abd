/*
 * Maps each collage kind to its template folder, relative to a data folder; a value outside the
 * three kinds gives an empty string.
 */
#include "generate/CollageType.h"

namespace mozaro {

QString CollageTemplateFolder(TGR32_CollageType Type) {
  using enum TGR32_CollageType;
  switch (Type) {
    case ctGrid:
      return QStringLiteral("Collage/Grid");
    case ctPicture:
      return QStringLiteral("Collage/Picture");
    case ctSpiral:
      return QStringLiteral("Collage/Spiral");
    default:
      return {};
  }
}

}  // namespace mozaro
