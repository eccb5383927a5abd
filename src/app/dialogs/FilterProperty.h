// The filter settings dialog: a filter's look from presets or tuned by hand.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <memory>
#include <string_view>
#include <vector>

class QPushButton;
class QTabWidget;
class QWidget;

namespace mozaro {
class TGR32_CoreFilter;
class TGR32_PictureLayer;
struct TFilterParameter;
}  // namespace mozaro

namespace mozaro::app {

class TDelayedApply;
class ThumbnailView;

/// Presets read from one file at most; the rest of a larger file is left out.
inline constexpr int MaxPresetsPerFile = 64;
/// Size of the gallery's previews (the layer's picture is read fitted into it).
inline constexpr QSize PresetThumbSize{100, 100};

/// One preset of the gallery: a free-standing filter of the edited class and the file it came from.
struct TFilterPreset {
  std::unique_ptr<TGR32_CoreFilter> Filter;
  QString File;
  bool User = false;  ///< the file lies in the user's folder: the preset may be edited and deleted
};

/// The presets of ClassName in a preset file, read like a document: filters of other classes and
/// presets holding a malformed value are skipped whole, every preset is switched on, and at most
/// MaxPresetsPerFile are read. Empty when the file cannot be read.
std::vector<TFilterPreset> LoadFilterPresets(const QString& File, std::string_view ClassName);

/// The value of a parameter of Filter (colours and Booleans as numbers).
double FilterParameterValue(const TGR32_CoreFilter& Filter, const TFilterParameter& Parameter);
/// Sets a parameter of Filter through its setter (recorded when the filter has a history).
void SetFilterParameterValue(TGR32_CoreFilter& Filter, const TFilterParameter& Parameter, double Value);

/// "Настройки фильтра": a gallery of previews of the class's presets (the user's first, then the
/// built-in ones) and the class's own settings tab. Every change reaches the filter at once (a
/// press) or after the 500 ms pause (a control); the caller owns the history change around the run.
class TWFilterProperty : public QDialog {
  Q_OBJECT
 public:
  explicit TWFilterProperty(QWidget* Parent = nullptr);
  ~TWFilterProperty() override;

  /// Runs the window on Filter (already in a photo layer's collection); false only when cancelled.
  /// A filter of a class without settings gives true at once, without a window.
  bool ExecuteShow(TGR32_CoreFilter& Filter);

  /// The preset being edited, −1 for none (a new preset).
  int Index() const { return FIndex; }
  /// The filter's settings equal a saved preset.
  bool Saved() const { return FSaved; }
  const std::vector<TFilterPreset>& Presets() const { return FPreset; }
  ThumbnailView& Gallery() const { return *WGalerryImages; }
  TDelayedApply& Delayed() const { return *FDelayed; }
  /// The current text of a message entry: WSaveBad, WNoUserFolder.
  QString Text(const char* Name) const;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  struct TTab;
  struct TControl;

  void BuildTabs();
  void FillGallery();
  void OnGallerySelection();
  void OnGalleryPress(int Row);
  void ApplyPreset(int Row);
  void ShowValues();
  void UpdateButtons();
  void OnCreate();
  void OnEdit();
  void OnDelete();
  void OnSave();
  void OnControl(const TControl& Control);
  void OnColor(const TControl& Control);
  int SelectedRow() const;
  /// Writes the user's presets of the class; reports a failure and returns false.
  bool WriteUserPresets(const std::vector<const TGR32_CoreFilter*>& Presets);
  /// The previews' picture before the presets: the layer's picture (else the folder's sample
  /// picture, else a plain card) with the layer's other filters on it.
  QImage PreviewSource(const QString& Folder);

  TGR32_CoreFilter* FFilter = nullptr;  // not owned; set for the run
  std::vector<TFilterPreset> FPreset;
  int FIndex = -1;
  bool FSaved = true;
  int FTab = -1;  // the class's entry in the table, −1 for none
  std::vector<std::unique_ptr<TTab>> FTabs;
  QTabWidget* WPages;
  QWidget* WGalleryTab;
  ThumbnailView* WGalerryImages;
  QPushButton* WGalleryCreate;
  QPushButton* WGalleryEdit;
  QPushButton* WGalleryDelete;
  QPushButton* WOk;
  QPushButton* WCancel;
  TDelayedApply* FDelayed;
  QString FPreviewKey;  // what PreviewSource last made, kept during one fill
  QImage FPreviewCache;
};

/// The filter browser's way to add a filter: creates a filter of ClassName in Layer's collection
/// inside one history change of the layer's project and runs the filter dialog on it. OK keeps
/// it as one undo step; Cancel rolls the change back and frees the filter, leaving collection,
/// history and modified flag as they were. Returns the filter kept, or null.
TGR32_CoreFilter* AddFilterWithDialog(QWidget* Parent, TGR32_PictureLayer& Layer, QStringView ClassName);

}  // namespace mozaro::app
