// The catalogue of the program's windows by name.
#include "app/main/WindowCatalogue.h"

#include "app/dialogs/About.h"
#include "app/dialogs/BrowserGradient.h"
#include "app/dialogs/BrowserTexture.h"
#include "app/dialogs/CheckUpdate.h"
#include "app/dialogs/EditorFrame.h"
#include "app/dialogs/EditorPreset.h"
#include "app/dialogs/EditorShape.h"
#include "app/dialogs/ExceptionHook.h"
#include "app/dialogs/FilterProperty.h"
#include "app/dialogs/JpegProperty.h"
#include "app/dialogs/PageProperty.h"
#include "app/dialogs/PageSize.h"
#include "app/dialogs/Print.h"
#include "app/dialogs/Recovery.h"
#include "app/dialogs/RequestOpen.h"
#include "app/dialogs/SaveAsImage.h"
#include "app/dialogs/SaveAsJpeg.h"
#include "app/dialogs/SettignsProject.h"
#include "app/dialogs/TemplateInstall.h"
#include "app/dialogs/WizardCreateProject.h"
#include "app/dialogs/WizardGenerateCollage.h"
#include "app/main/MozaroMain.h"
#include "app/toolkit/DialogSaved.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/ProgressBar.h"

namespace mozaro::app {

namespace {

// Builds one entry: the window's name plus a factory that default-constructs T. Every listed
// window type therefore needs a constructor callable without arguments.
template <typename T>
TWindowEntry Window(const char16_t* Name) {
  // Each call of the factory makes a fresh window and hands ownership to the caller. The lambda
  // captures nothing, so entries carry no state.
  return TWindowEntry{QString::fromUtf16(Name), []() -> std::unique_ptr<QWidget> { return std::make_unique<T>(); }};
}

}  // namespace

// The function-local static is built once, on the first call, with initialisation guarded by the
// language. Its entries keep the order written here, which is the order the language file lists
// windows. Adding a window means an include and one line at the place it should take in that file.
const std::vector<TWindowEntry>& WindowCatalogue() {
  // One line per window; a window that needs constructor arguments gets a lambda of its own.
  static const std::vector<TWindowEntry> Catalogue = {
      Window<TWMozaroMain>(u"WMozaroMain"),
      Window<TWProgressBar>(u"WProgressBar"),
      Window<TWMessageBox>(u"WMessageBox"),
      Window<TWDialogSaved>(u"WDialogSaved"),
      Window<TWTemplateInstall>(u"WTemplateInstall"),
      Window<TWCheckUpdate>(u"WCheckUpdate"),
      Window<TWExceptionHook>(u"WExceptionHook"),
      Window<TWAbout>(u"WAbout"),
      Window<TWPrint>(u"WPrint"),
      Window<TWSaveAsJpeg>(u"WSaveAsJpeg"),
      Window<TWJpegProperty>(u"WJpegProperty"),
      Window<TWRequestOpen>(u"WRequestOpen"),
      Window<TWExportTexts>(u"WExportTexts"),
      Window<TWEditorPreset>(u"WEditorPreset"),
      Window<TWPageSize>(u"WPageSize"),
      Window<TWSettignsProject>(u"WSettignsProject"),
      Window<TWWizardCreateProject>(u"WWizardCreateProject"),
      Window<TWBrowserGradient>(u"WBrowserGradient"),
      Window<TWBrowserTexture>(u"WBrowserTexture"),
      Window<TWEditorFrame>(u"WEditorFrame"),
      Window<TWEditorShape>(u"WEditorShape"),
      Window<TWRecovery>(u"WRecovery"),
      Window<TWPageProperty>(u"WPageProperty"),
      Window<TWFilterProperty>(u"WFilterProperty"),
      Window<TWWizardGenerateCollage>(u"WWizardGenerateCollage"),
  };
  // The reference stays valid for the rest of the program, since the vector is static and never
  // changes.
  return Catalogue;
}

}  // namespace mozaro::app
