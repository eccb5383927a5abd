// The shared start-up sequence.
#include "startup/MozaroStartup.h"

#include <QCoreApplication>

#include "components/TGR32_ShapeBuilder.h"
#include "engine/TGR32_ClassRegister.h"
#include "filters/FilterClasses.h"
#include "raster/TResampler.h"

namespace mozaro {

void MozaroStartup() {
  // Registering twice is harmless, but the order matters once: files name classes that later
  // registers resolve through earlier ones (filters through resamplers).
  static const bool Registered = [] {
    RegisterRasterClasses();
    RegisterEngineClasses();
    RegisterFilterClasses();
    RegisterShapeBuilderClasses();
    return true;
  }();
  static_cast<void>(Registered);
  QCoreApplication::setOrganizationName(QString::fromLatin1(CompanyName));
  QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName));
}

}  // namespace mozaro
