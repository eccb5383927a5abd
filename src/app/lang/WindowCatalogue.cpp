// The catalogue of the program's windows by name.
#include "app/lang/WindowCatalogue.h"

#include "app/dialogs/EditorPreset.h"
#include "app/dialogs/PageSize.h"
#include "app/dialogs/SettignsProject.h"
#include "app/dialogs/WizardCreateProject.h"
#include "app/main/MozaroMain.h"

namespace mozaro::app {

namespace {

template <typename T>
TWindowEntry Window(const char16_t* Name) {
  return TWindowEntry{QString::fromUtf16(Name), []() -> std::unique_ptr<QWidget> { return std::make_unique<T>(); }};
}

}  // namespace

const std::vector<TWindowEntry>& WindowCatalogue() {
  // One line per window; a window that needs constructor arguments gets a lambda of its own.
  static const std::vector<TWindowEntry> Catalogue = {
      Window<TWMozaroMain>(u"WMozaroMain"),
      Window<TWEditorPreset>(u"WEditorPreset"),
      Window<TWPageSize>(u"WPageSize"),
      Window<TWSettignsProject>(u"WSettignsProject"),
      Window<TWWizardCreateProject>(u"WWizardCreateProject"),
  };
  return Catalogue;
}

}  // namespace mozaro::app
