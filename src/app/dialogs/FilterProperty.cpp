// The filter settings dialog: a filter's look from presets or tuned by hand.
#include "app/dialogs/FilterProperty.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <optional>

#include "app/dialogs/JpegProperty.h"
#include "app/dialogs/PageFormatGrid.h"
#include "app/toolkit/ColorChoice.h"
#include "app/toolkit/DelayedApply.h"
#include "app/toolkit/DialogHistoryRun.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ThumbnailModel.h"
#include "app/view/ThumbnailView.h"
#include "catalogues/TQvo_Lang.h"
#include "components/BitmapImage.h"
#include "components/ImageFile.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_CoreFilter.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FilterRegister.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "filters/FilterValues.h"
#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro::app {

namespace {

// The presets of filter class C live in "Filter/C.son" of each data folder; PreviewName is the
// sample picture, relative to such a folder.
const QString FilterFolder = QStringLiteral("Filter/");
const QString SonExtension = QStringLiteral(".son");
const QString PreviewName = QStringLiteral("Preview/Preview.jpg");

enum class TControlKind : uint8_t { Slider, Check, Color };

/// One control of a settings tab: its object name, the label beside it (or the check box's
/// caption), the parameter it shows, the ticks of a slider, and for a check box the control it
/// enables.
struct TControlDef {
  const char* Name;
  const char* Label;
  const char16_t* Parameter;
  TControlKind Kind = TControlKind::Slider;
  // The slider's tick interval; its page step is a fifth of this. It is 0 for check boxes and
  // colour buttons.
  int Ticks = 0;
  // The object name of the control this check box enables and disables.
  const char* Enables = nullptr;
};

/// One settings tab: the filter class and its controls in the order shown.
struct TTabDef {
  const char* ClassName;
  // Prefix forms the object names "W<Prefix>Tab" and "W<Prefix>Save".
  const char* Prefix;
  std::vector<TControlDef> Controls;
};

using enum TControlKind;

// clang-format off
const std::vector<TTabDef>& TabTable() {
  static const std::vector<TTabDef> Table{
      {"TGR32_HSLCorrectFilter", "HSLCorrect",
       {{"WHSLCorrectHueValue", "Оттенок", u"Hue", Slider, 90},
        {"WHSLCorrectSaturationValue", "Насыщенность", u"Saturation", Slider, 150},
        {"WHSLCorrectLightnessValue", "Свечение", u"Lightness", Slider, 150}}},
      {"TGR32_BCSCorrectFilter", "BCSCorrect",
       {{"WBCSCorrectBrightnessValue", "Яркость", u"Brightness", Slider, 75},
        {"WBCSCorrectContrastValue", "Контраст", u"Contrast", Slider, 25},
        {"WBCSCorrectSaturationValue", "Насыщенность", u"Saturation", Slider, 75}}},
      {"TGR32_GammaFilter", "Gamma", {{"WGammaValue", "Значение", u"Gamma", Slider, 175}}},
      {"TGR32_ColorizeFilter", "Colorize",
       {{"WColorizeHueValue", "Оттенок", u"Hue", Slider, 90},
        {"WColorizeSaturationValue", "Насыщенность", u"Saturation", Slider, 25},
        {"WColorizeLuminosityValue", "Освещенность", u"Luminosity", Slider, 25}}},
      {"TGR32_AncientPhotoFilter", "AncientPhoto",
       {{"WAncientPhotoDrawColor", "Рисовать фон", u"DrawPaper", Check, 0, "WAncientPhotoPaperColorValue"},
        {"WAncientPhotoPaperColorValue", "Цвет фона", u"PaperColor", Color},
        {"WAncientPhotoHueValue", "Оттенок", u"Hue", Slider, 90},
        {"WAncientPhotoSaturationValue", "Насыщенность", u"Saturation", Slider, 25},
        {"WAncientPhotoLuminosityValue", "Освещенность", u"Luminosity", Slider, 25}}},
      {"TGR32_ContrastFilter", "Contrast", {{"WContrastValue", "Значение", u"Amount", Slider, 70}}},
      {"TGR32_SaturationFilter", "Saturation", {{"WSaturationValue", "Значение", u"Amount", Slider, 70}}},
      {"TGR32_LightnessFilter", "Lightness", {{"WLightnessValue", "Значение", u"Amount", Slider, 70}}},
      {"TGR32_DarknessFilter", "Darkness", {{"WDarknessValue", "Значение", u"Amount", Slider, 70}}},
      {"TGR32_MonochromeFilter", "Monochrome",
       {{"WMonochromeLevelValue", "Уровень", u"Level", Slider, 70},
        {"WMonochromeAColorValue", "Основной цвет", u"AColor", Color},
        {"WMonochromeBColorValue", "Дополнительный цвет", u"BColor", Color}}},
      {"TGR32_BloatFilter", "Bloat", {{"WBloatValue", "Значение", u"Scale", Slider, 50}}},
      {"TGR32_DisturbanceFilter", "Disturbance", {{"WDisturbanceValue", "Значение", u"Scale", Slider, 250}}},
      {"TGR32_TwirlFilter", "Twirl", {{"WTwirlValue", "Значение", u"Scale", Slider, 15}}},
      {"TGR32_GausianBlurFilter", "GausianBlur", {{"WGausianBlurRadiusValue", "Радиус", u"Radius", Slider, 25}}},
  };
  return Table;
}
// clang-format on

/// The label's object name: the control's without "Value".
QString LabelName(const char* Control) {
  // For example, "WGammaValue" gives the label name "WGamma"; a name without the suffix is kept as
  // it is.
  QString Name = QString::fromLatin1(Control);
  if (Name.endsWith(QLatin1String("Value"))) Name.chop(5);
  return Name;
}

/// The parameter of a class's table named Name, or null.
const TFilterParameter* FindParameter(std::span<const TFilterParameter> List, QStringView Name) {
  for (const TFilterParameter& P : List)
    if (P.Name == Name) return &P;
  return nullptr;
}

/// Whether Text is a valid value of a parameter of Kind.
bool ValidValue(TFilterParameterKind Kind, const QString& Text) {
  using enum TFilterParameterKind;
  // Booleans are checked as integers, which is how they are stored. A double must parse, since
  // SonToDouble throws EConvertError, and must be finite, so NaN and infinities are rejected.
  switch (Kind) {
    case fpkInteger:
    case fpkBoolean:
      return TrySonToInt64(Text).has_value();
    case fpkFloat:
      return TrySonToFloat(Text).has_value();
    case fpkColor:
      return TrySonToColor(Text).has_value();
    case fpkDouble:
      try {
        return std::isfinite(SonToDouble(Text));
      } catch (const EConvertError&) {
        return false;
      }
  }
  // Reached only for a Kind outside the enum.
  return false;
}

/// A free-standing copy of Source's settings, switched on.
std::unique_ptr<TGR32_CoreFilter> CopyFilter(const TGR32_CoreFilter& Source) {
  // NewInstance followed by Assign gives a copy of the same class that is not tied to Source's
  // collection. Enabling it means a saved preset is switched on whatever Source's state.
  std::unique_ptr<TGR32_CoreFilter> Copy = Source.NewInstance();
  Copy->Assign(Source);
  Copy->SetEnable(true);
  return Copy;
}

/// The engine bitmap of an ARGB32 picture.
void ToBitmap(const QImage& Picture, TGR32_Bitmap& Bitmap) {
  // Each row is copied as width × 4 bytes, since ARGB32 has four bytes per pixel.
  const QImage Source = Picture.convertToFormat(QImage::Format_ARGB32);
  Bitmap.SetSize(Source.width(), Source.height());
  for (int Y = 0; Y < Source.height(); ++Y)
    std::memcpy(Bitmap.ScanLine(Y), Source.constScanLine(Y), size_t(Source.width()) * 4);
}

/// The description the window shows for Filter's class: the language's "Filters" entry, else the
/// filter's own.
QString FilterDescription(const TGR32_CoreFilter& Filter) {
  // Looks up section "Filters" with the class name as key, falling back to the filter's own
  // description.
  return Lang().Value(u"Filters", QString::fromLatin1(Filter.ClassName()), Filter.Description());
}

}  // namespace

// Returns nothing when the file cannot be read or the class is unknown. Only children named after
// the class count. A child is dropped whole if any known parameter or the enable tag fails to
// parse; tags with unknown names are not checked.
std::vector<TFilterPreset> LoadFilterPresets(const QString& File, std::string_view ClassName) {
  std::vector<TFilterPreset> Result;
  TSonTag Root;
  if (!LoadSonFile(File, TGR32_FilterCollection::RootTag.toString(), Root)) return Result;
  const TGR32_FilterClass* Class = FindFilterClass(QString::fromLatin1(ClassName));
  if (!Class || !Class->Create) return Result;
  for (const TSonTag& Child : Root) {
    // The cap counts accepted presets, so skipped children do not use it up.
    if (int(Result.size()) >= MaxPresetsPerFile) break;
    if (Child.Name() != QLatin1String(ClassName)) continue;
    std::unique_ptr<TGR32_CoreFilter> Filter = Class->Create();
    bool Valid = true;
    for (const TSonTag& Value : Child) {
      if (Value.Name() == TGR32_CoreFilter::EnableTag) {
        Valid = Valid && ValidValue(TFilterParameterKind::fpkBoolean, Value.Value());
      } else if (const TFilterParameter* P = FindParameter(Filter->Parameters(), Value.Name())) {
        Valid = Valid && ValidValue(P->Kind, Value.Value());
      }
    }
    if (!Valid) continue;
    // Loading happens only after every known value has been checked, so a child with one bad value
    // leaves no partial preset.
    Filter->LoadSonTags(Child);
    // A preset is switched on whatever its file's enable tag says. User is false here; FillGallery
    // sets it.
    Filter->SetEnable(true);
    Result.push_back(TFilterPreset{std::move(Filter), File, false});
  }
  return Result;
}

// The filter writes all its settings into a scratch tag, and the parameter is read back by name;
// if the tag is absent, Default is returned. A colour comes back as its 32-bit number, e.g.
// 0xFF0000FF gives 4278190335.0.
double FilterParameterValue(const TGR32_CoreFilter& Filter, const TFilterParameter& Parameter) {
  using enum TFilterParameterKind;
  TSonTag Tags(QStringLiteral("Filter"));
  Filter.SaveSonTags(Tags);
  const TSonTag* Tag = Tags.FindTag(Parameter.Name);
  if (!Tag) return Parameter.Default;
  switch (Parameter.Kind) {
    case fpkInteger:
    case fpkBoolean:
      return double(Tag->ValueInt64());
    case fpkFloat:
      return double(Tag->ValueFloat());
    case fpkDouble:
      return SonToDouble(Tag->Value());
    case fpkColor:
      return double(Tag->ValueColor());
  }
  return Parameter.Default;
}

// Builds a tag holding only this parameter and lets the filter load it. Integers are rounded half
// away from zero (2.5 gives 3), any nonzero value is a true boolean, and a colour is the value cut
// to 32 bits.
void SetFilterParameterValue(TGR32_CoreFilter& Filter, const TFilterParameter& Parameter, double Value) {
  using enum TFilterParameterKind;
  TSonTag Tags(QStringLiteral("Filter"));
  const QString Name = Parameter.Name.toString();
  switch (Parameter.Kind) {
    case fpkInteger:
      Tags.AddInt(Name, std::llround(Value));
      break;
    case fpkBoolean:
      Tags.AddBool(Name, Value != 0);
      break;
    case fpkFloat:
      Tags.AddFloat(Name, float(Value));
      break;
    case fpkDouble:
      Tags.Add(Name, DoubleToSon(Value));
      break;
    case fpkColor:
      Tags.AddColor(Name, TColor32(uint32_t(Value)));
      break;
  }
  Filter.LoadSonTags(Tags);
}

// ------------------------------------------------------------------ the window

struct TWFilterProperty::TControl {
  const TControlDef* Def = nullptr;
  // Copied from a sample filter of the class; it stays default-constructed if the class or the
  // parameter is not found.
  TFilterParameter Parameter;
  QWidget* Widget = nullptr;  // QSlider, QCheckBox or QPushButton
  // Kept here because the button shows only a glyph, not the value.
  TColor32 Color = 0;         // what a colour button shows
};

struct TWFilterProperty::TTab {
  const TTabDef* Def = nullptr;
  QWidget* Page = nullptr;
  QPushButton* Save = nullptr;
  // Held through unique_ptr so the raw pointers captured by the control lambdas stay valid while
  // the vector grows.
  std::vector<std::unique_ptr<TControl>> Controls;
};

TWFilterProperty::TWFilterProperty(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WFilterProperty"));
  setWindowTitle(QStringLiteral("Настройки фильтра"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
  // Resizable: the gallery's grid follows the window's width.
  setSizeGripEnabled(true);
  setMinimumSize(400, 500);
  resize(400, 500);

  // Messages are kept as named child actions of the window; Text() finds them by object name.
  const auto AddText = [this](const char* Name, const QString& Text) {
    auto* A = new QAction(Text, this);
    A->setObjectName(QString::fromLatin1(Name));
  };
  AddText("WSaveBad", QStringLiteral("Не удалось сохранить набор настроек фильтра"));
  AddText("WNoUserFolder", QStringLiteral("Нет папки пользователя для наборов настроек"));
  AddText("WPresetName", QStringLiteral("%1, набор %2"));

  // Control changes are queued here and applied later, or flushed on OK and Save, or discarded on
  // Cancel and when a preset is taken.
  FDelayed = new TDelayedApply(this);

  WPages = Named(new QTabWidget(this), "WPages");
  WGalleryTab = Named(new QWidget(WPages), "WGalleryTab");
  WGalerryImages = Named(new ThumbnailView(WGalleryTab), "WGalerryImages");
  WGalerryImages->SetCaption(TThumbnailCaption::tcNone);
  WGalerryImages->SetMultiSelect(false);
  WGalerryImages->SetThumbSize(PresetThumbSize);
  WGalerryImages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  WGalerryImages->SetWallpaper(SkinBackgroundFile());
  WGalleryCreate = Named(new QPushButton(QStringLiteral("Создать"), WGalleryTab), "WGalleryCreate");
  WGalleryEdit = Named(new QPushButton(QStringLiteral("Изменить"), WGalleryTab), "WGalleryEdit");
  WGalleryDelete = Named(new QPushButton(QStringLiteral("Удалить"), WGalleryTab), "WGalleryDelete");
  {
    auto* Buttons = new QHBoxLayout;
    for (QPushButton* B : {WGalleryCreate, WGalleryEdit, WGalleryDelete}) {
      B->setAutoDefault(false);
      Buttons->addWidget(B);
    }
    Buttons->addStretch(1);
    auto* Layout = new QVBoxLayout(WGalleryTab);
    Layout->addLayout(Buttons);
    Layout->addWidget(WGalerryImages, 1);
  }
  WPages->addTab(WGalleryTab, QStringLiteral("Галерея"));
  // The gallery was added first, so it is page 0 and the settings tabs follow it.
  BuildTabs();

  auto* Box = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WPages, 1);
  Layout->addWidget(Box);

  // Selecting an item applies it, pressing the selected item again can reapply it, and a
  // double-click on an item accepts the dialog.
  connect(WGalerryImages->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TWFilterProperty::OnGallerySelection);
  connect(WGalerryImages, &QAbstractItemView::pressed, this,
          [this](const QModelIndex& Index) { OnGalleryPress(Index.row()); });
  connect(WGalerryImages, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
    if (Index.isValid()) accept();
  });
  // Edit and Delete are enabled only while the gallery tab is current.
  connect(WPages, &QTabWidget::currentChanged, this, [this] { UpdateButtons(); });
  connect(WGalleryCreate, &QPushButton::clicked, this, &TWFilterProperty::OnCreate);
  connect(WGalleryEdit, &QPushButton::clicked, this, &TWFilterProperty::OnEdit);
  connect(WGalleryDelete, &QPushButton::clicked, this, &TWFilterProperty::OnDelete);

  LoadWindowTexts(this);
  // The gallery is spoken as its tab, in the loaded language.
  WGalerryImages->setAccessibleName(WPages->tabText(WPages->indexOf(WGalleryTab)));
  if (auto* Stack = WPages->findChild<QStackedWidget*>()) Stack->setAccessibleName(windowTitle());
  UpdateButtons();
}

TWFilterProperty::~TWFilterProperty() = default;

// Falls back to the name itself when no such action exists.
QString TWFilterProperty::Text(const char* Name) const {
  const auto* A = findChild<QAction*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly);
  return A ? A->text() : QString::fromLatin1(Name);
}

void TWFilterProperty::BuildTabs() {
  for (const TTabDef& Def : TabTable()) {
    auto Tab = std::make_unique<TTab>();
    Tab->Def = &Def;
    const QString Prefix = QString::fromLatin1(Def.Prefix);
    Tab->Page = Named(new QWidget(WPages), qPrintable(QStringLiteral("W%1Tab").arg(Prefix)));
    // A throwaway instance, used only to read the class's parameter table.
    std::unique_ptr<TGR32_CoreFilter> Sample;
    if (const TGR32_FilterClass* Class = FindFilterClass(QString::fromLatin1(Def.ClassName)); Class && Class->Create)
      Sample = Class->Create();
    auto* Grid = new QGridLayout;
    int Line = 0;
    for (const TControlDef& C : Def.Controls) {
      auto Control = std::make_unique<TControl>();
      Control->Def = &C;
      if (Sample)
        if (const TFilterParameter* P = FindParameter(Sample->Parameters(), QStringView(C.Parameter)))
          Control->Parameter = *P;
      TControl* Raw = Control.get();
      // The check box spans both columns. Its toggle also enables the control named in Enables,
      // e.g. "Рисовать фон" enables the paper colour button, before the change is queued.
      if (C.Kind == Check) {
        auto* Box = Named(new QCheckBox(QString::fromUtf8(C.Label), Tab->Page), C.Name);
        connect(Box, &QCheckBox::toggled, this, [this, Raw](bool On) {
          if (Raw->Def->Enables)
            if (auto* W = findChild<QWidget*>(QString::fromLatin1(Raw->Def->Enables))) W->setEnabled(On);
          OnControl(*Raw);
        });
        Grid->addWidget(Box, Line, 0, 1, 2);
        Control->Widget = Box;
      } else {
        auto* Label = Named(new QLabel(QString::fromUtf8(C.Label), Tab->Page), qPrintable(LabelName(C.Name)));
        Grid->addWidget(Label, Line, 0);
        if (C.Kind == Color) {
          // The button starts with a white glyph until ShowValues sets the filter's colour.
          auto* Button = Named(new QPushButton(QStringLiteral("Выбрать"), Tab->Page), C.Name);
          Button->setAutoDefault(false);
          Button->setIconSize(QSize(18, 18));
          Button->setIcon(ColorGlyph(Qt::white));
          connect(Button, &QPushButton::clicked, this, [this, Raw] { OnColor(*Raw); });
          Grid->addWidget(Button, Line, 1, Qt::AlignLeft);
          Control->Widget = Button;
        } else {
          auto* Slider = Named(new QSlider(Qt::Horizontal, Tab->Page), C.Name);
          const TFilterParameter& P = Control->Parameter;
          // The slider counts in steps, and a Step of 0 or less is taken as 1. For example, Min 0,
          // Max 2 and Step 0.01 give the range 0..200.
          const double Step = P.Step > 0 ? P.Step : 1;
          Slider->setRange(int(std::lround(P.Min / Step)), int(std::lround(P.Max / Step)));
          Slider->setTickPosition(QSlider::TicksBelow);
          Slider->setTickInterval(C.Ticks);
          // For example, ticks of 90 give a page step of 18, and 25 gives 5; the step is never
          // below 1.
          Slider->setPageStep(std::max(1, C.Ticks / 5));
          Label->setBuddy(Slider);
          connect(Slider, &QSlider::valueChanged, this, [this, Raw] { OnControl(*Raw); });
          Grid->addWidget(Slider, Line, 1);
          Control->Widget = Slider;
        }
      }
      ++Line;
      Tab->Controls.push_back(std::move(Control));
    }
    Grid->setColumnStretch(1, 1);
    Tab->Save = Named(new QPushButton(QStringLiteral("Сохранить"), Tab->Page), qPrintable(QStringLiteral("W%1Save").arg(Prefix)));
    Tab->Save->setAutoDefault(false);
    connect(Tab->Save, &QPushButton::clicked, this, &TWFilterProperty::OnSave);
    auto* Layout = new QVBoxLayout(Tab->Page);
    Layout->addLayout(Grid);
    Layout->addStretch(1);
    auto* Row = new QHBoxLayout;
    Row->addStretch(1);
    Row->addWidget(Tab->Save);
    Layout->addLayout(Row);
    // Every settings tab has the same caption; ExecuteShow shows only the one for the filter's
    // class.
    WPages->addTab(Tab->Page, QStringLiteral("Расширенная настройка"));
    FTabs.push_back(std::move(Tab));
  }
}

void TWFilterProperty::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Keeps the window inside the main window, unless this window is the main one.
  if (QWidget* Main = MainWindow(); Main && Main != this) KeepFormInside(this, Main);
}

// ------------------------------------------------------------------ run

bool TWFilterProperty::ExecuteShow(TGR32_CoreFilter& Filter) {
  FIndex = -1;
  FSaved = true;
  FTab = -1;
  for (size_t I = 0; I < FTabs.size(); ++I)
    if (Filter.ClassName() == FTabs[I]->Def->ClassName) FTab = int(I);
  // A filter with no settings tab is not shown, and the call returns true as if accepted.
  if (FTab < 0) return true;
  FFilter = &Filter;
  setWindowTitle(QStringLiteral("%1 - <%2>").arg(Msg(u"LANG_FILTER_SETUP"), FilterDescription(Filter)));
  // Only the gallery (page 0) and this filter's tab (FTab + 1) stay visible.
  for (int I = 0; I < WPages->count(); ++I) WPages->setTabVisible(I, I == 0 || I == FTab + 1);
  WPages->setCurrentIndex(0);
  FillGallery();
  // Selecting the first preset fires OnGallerySelection, so opening the window gives the filter
  // that preset's settings.
  if (!FPreset.empty()) WGalerryImages->setCurrentIndex(WGalerryImages->model()->index(0, 0));
  ShowValues();
  // FSaved is set again for the case where there is no preset to select.
  FSaved = true;
  UpdateButtons();
  bool Accepted = false;
  try {
    Accepted = exec() == QDialog::Accepted;
    // On OK the queued change is applied; otherwise it is dropped. Changes already applied stay on
    // the filter, and undoing them is left to the caller.
    if (Accepted)
      FDelayed->Flush();
    else
      FDelayed->Discard();
  } catch (...) {
    // Pending work is dropped and FFilter cleared before rethrowing, so nothing later writes to
    // the filter.
    FDelayed->Discard();
    FFilter = nullptr;
    throw;
  }
  FFilter = nullptr;
  return Accepted;
}

// ------------------------------------------------------------------ gallery

QImage TWFilterProperty::PreviewSource(const QString& Folder) {
  // The layer's picture when there is one to read; the folder's sample picture stands in.
  QString File;
  // The first candidate is the picture of the layer that owns the filter's collection, if there is
  // one.
  TGR32_FilterCollection* Collection = FFilter ? FFilter->FilterCollection() : nullptr;
  if (Collection)
    if (auto* Layer = dynamic_cast<TGR32_PictureLayer*>(Collection->Layer())) File = Layer->Picture().Name();
  // Then the sample picture of the presets' own folder, then that of any other "Filter/" folder
  // (the user's folder usually has none).
  QStringList Candidates{File, Folder + PreviewName};
  QStringList Folders;
  ManagerFolder().EnumPath(Folders, FilterFolder, TManagerFolderFlag{mffBase, mffAdvance, mffRootFolder});
  for (const QString& F : Folders) Candidates.append(FolderNormalize(F) + PreviewName);
  TImageReadOptions Options;
  Options.Wanted = PresetThumbSize;
  QImage Picture;
  QString Key;
  for (const QString& Candidate : Candidates) {
    if (Candidate.isEmpty()) continue;
    // A candidate equal to the last key returns the cached picture, which already carries the
    // layer's other filters, so each folder's call reuses one read.
    if (Candidate == FPreviewKey) return FPreviewCache;
    if (TImageReadResult Read = ReadImageFile(Candidate, Options)) {
      // Scaled to fit PresetThumbSize, keeping the aspect ratio.
      Picture = Read.Image.scaled(PresetThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      Key = Candidate;
      break;
    }
  }
  if (Picture.isNull()) {
    // A plain card, so that every preset still has its item.
    Picture = QImage(PresetThumbSize.width(), PresetThumbSize.height() * 3 / 4, QImage::Format_ARGB32);
    Picture.fill(QColor(170, 170, 170));
    Key = QStringLiteral(":card");
  }
  if (Collection) {
    // The layer's other filters, painted straight onto the preview: DoPaint changes only the
    // buffer, so neither the real filters nor the history are touched.
    TGR32_Bitmap Bitmap;
    ToBitmap(Picture, Bitmap);
    // The other filters are painted in collection order, skipping the edited filter and any
    // disabled or deleted filter.
    for (int I = 0; I < Collection->Count(); ++I) {
      TGR32_CoreFilter& F = Collection->Items(I);
      if (&F != FFilter && F.Enable() && !F.Deleted()) F.DoPaint(Bitmap);
    }
    Picture = ConstBitmapImage(Bitmap).copy();
  }
  FPreviewKey = Key;
  FPreviewCache = Picture;
  return Picture;
}

void TWFilterProperty::FillGallery() {
  if (!FFilter) return;
  {
    // Clearing with the selection signals blocked keeps OnGallerySelection from running on the
    // emptied gallery.
    const QSignalBlocker Block(WGalerryImages->selectionModel());
    WGalerryImages->Clear();
  }
  FPreset.clear();
  // The cache is reset so a changed layer picture or a change to the other filters is read again.
  FPreviewKey.clear();
  FPreviewCache = QImage();
  QStringList Folders;
  ManagerFolder().EnumPath(Folders, FilterFolder, TManagerFolderFlag{mffBase, mffAdvance, mffRootFolder});
  const QString Class = QString::fromLatin1(FFilter->ClassName());
  const QString Description = FilterDescription(*FFilter);
  for (const QString& Folder : Folders) {
    const QString D = FolderNormalize(Folder);
    const QString File = D + Class + SonExtension;
    std::vector<TFilterPreset> Presets = LoadFilterPresets(File, FFilter->ClassName());
    if (Presets.empty()) continue;
    // A file outside the base folders counts as the user's; only user presets can be edited or
    // deleted.
    const bool User = !ManagerFolder().CheckPath(File, TManagerFolderFlag{mffBase});
    const QImage Source = PreviewSource(D);
    for (TFilterPreset& Preset : Presets) {
      Preset.User = User;
      // Taking a preset's settings keeps the filter's caption.
      Preset.Filter->SetCaption(FFilter->Caption());
      TGR32_Bitmap Copy;
      ToBitmap(Source, Copy);
      // Each preset is painted on a fresh copy of the same source.
      Preset.Filter->DoPaint(Copy);
      // Items are opaque: a transparent picture is shown over white.
      QImage Item(Copy.Width(), Copy.Height(), QImage::Format_RGB32);
      Item.fill(Qt::white);
      {
        QPainter Painter(&Item);
        Painter.drawImage(0, 0, ConstBitmapImage(Copy));
      }
      const int Row = WGalerryImages->AddPicture(Preset.File, Item);
      // Items are numbered across all folders, e.g. the third item overall is called
      // "<description>, набор 3".
      WGalerryImages->Model().SetName(Row, Text("WPresetName").arg(Description).arg(Row + 1));
      FPreset.push_back(std::move(Preset));
    }
  }
  UpdateButtons();
}

int TWFilterProperty::SelectedRow() const {
  const QModelIndexList Rows = WGalerryImages->selectionModel()->selectedIndexes();
  // The first selected row, or -1 when nothing is selected.
  return Rows.isEmpty() ? -1 : Rows.first().row();
}

void TWFilterProperty::ApplyPreset(int Row) {
  // Rows out of range are ignored. Discarding first keeps a queued slider change from overwriting
  // the preset afterwards.
  if (!FFilter || Row < 0 || Row >= int(FPreset.size())) return;
  FDelayed->Discard();
  FFilter->Changing();
  // The presets carry the filter's own caption (see FillGallery) and are switched on.
  FFilter->Assign(*FPreset[size_t(Row)].Filter);
  FFilter->Changed();
  ShowValues();
}

void TWFilterProperty::OnGallerySelection() {
  // Any press ends an edit: what follows is a new preset unless "Изменить" says otherwise.
  FIndex = -1;
  const int Row = SelectedRow();
  if (Row >= 0) {
    ApplyPreset(Row);
    FSaved = true;
  }
  UpdateButtons();
}

void TWFilterProperty::OnGalleryPress(int Row) {
  // A press on the item already selected takes its settings again.
  if (Row >= 0 && Row == SelectedRow() && (FIndex != -1 || !FSaved)) {
    FIndex = -1;
    ApplyPreset(Row);
    FSaved = true;
    UpdateButtons();
  }
}

void TWFilterProperty::ShowValues() {
  if (FTab < 0 || !FFilter) return;
  for (const auto& C : FTabs[size_t(FTab)]->Controls) {
    // Signals are blocked so that showing a value does not come back through OnControl and mark
    // the settings unsaved.
    const QSignalBlocker Block(C->Widget);
    const double Value = FilterParameterValue(*FFilter, C->Parameter);
    if (auto* Slider = qobject_cast<QSlider*>(C->Widget)) {
      const double Step = C->Parameter.Step > 0 ? C->Parameter.Step : 1;
      // The value is shown in steps, e.g. 1.5 with a step of 0.5 puts the slider at 3.
      Slider->setValue(int(std::lround(Value / Step)));
    } else if (auto* Box = qobject_cast<QCheckBox*>(C->Widget)) {
      Box->setChecked(Value != 0);
      if (C->Def->Enables)
        if (auto* W = findChild<QWidget*>(QString::fromLatin1(C->Def->Enables))) W->setEnabled(Value != 0);
    } else if (auto* Button = qobject_cast<QPushButton*>(C->Widget)) {
      C->Color = TColor32(uint32_t(Value));
      Button->setIcon(ColorGlyph(QColor::fromRgb(C->Color)));
    }
  }
}

void TWFilterProperty::UpdateButtons() {
  const int Row = SelectedRow();
  const bool User = Row >= 0 && Row < int(FPreset.size()) && FPreset[size_t(Row)].User;
  const bool OnGallery = WPages->currentWidget() == WGalleryTab;
  WGalleryEdit->setEnabled(OnGallery && User);
  WGalleryDelete->setEnabled(OnGallery && User);
  // Save is enabled exactly while there are unsaved changes.
  for (const auto& Tab : FTabs) Tab->Save->setEnabled(!FSaved);
}

// ------------------------------------------------------------------ controls

void TWFilterProperty::OnControl(const TControl& Control) {
  if (!FFilter) return;
  double Value = 0;
  // A slider value of 3 with a step of 0.5 gives 1.5.
  if (auto* Slider = qobject_cast<QSlider*>(Control.Widget))
    Value = Slider->value() * (Control.Parameter.Step > 0 ? Control.Parameter.Step : 1);
  else if (auto* Box = qobject_cast<QCheckBox*>(Control.Widget))
    Value = Box->isChecked() ? 1 : 0;
  else
    Value = double(Control.Color);
  const TFilterParameter Parameter = Control.Parameter;
  // Parameter and Value are copied into the action so it does not read the control when it runs
  // later. FSaved turns false only once the change is applied.
  FDelayed->Change(Control.Widget, [this, Parameter, Value] {
    if (!FFilter) return;
    FSaved = false;
    FFilter->Changing();
    SetFilterParameterValue(*FFilter, Parameter, Value);
    FFilter->Changed();
    UpdateButtons();
  });
}

void TWFilterProperty::OnColor(const TControl& Control) {
  auto* Button = qobject_cast<QPushButton*>(Control.Widget);
  const std::optional<QColor> Chosen = ChooseColor(this, QColor::fromRgb(Control.Color));
  if (!Chosen || !Button) return;
  for (const auto& Tab : FTabs)
    for (const auto& C : Tab->Controls)
      if (C.get() == &Control) C->Color = TColor32(Chosen->rgb() | 0xFF000000u);
  Button->setIcon(ColorGlyph(*Chosen));
  OnControl(Control);
}

// ------------------------------------------------------------------ presets

void TWFilterProperty::OnCreate() {
  // A new preset starts from the current settings; FIndex -1 makes Save append it.
  FIndex = -1;
  FSaved = false;
  if (FTab >= 0) WPages->setCurrentWidget(FTabs[size_t(FTab)]->Page);
  ShowValues();
  UpdateButtons();
}

void TWFilterProperty::OnEdit() {
  const int Row = SelectedRow();
  if (Row < 0 || Row >= int(FPreset.size()) || !FPreset[size_t(Row)].User) return;
  ApplyPreset(Row);
  // FIndex marks the user preset that Save replaces.
  FIndex = Row;
  FSaved = true;
  if (FTab >= 0) WPages->setCurrentWidget(FTabs[size_t(FTab)]->Page);
  UpdateButtons();
}

bool TWFilterProperty::WriteUserPresets(const std::vector<const TGR32_CoreFilter*>& Presets) {
  // The file is resolved in the user's folder; with no user folder, or a path that is not
  // absolute, only a warning is shown.
  const QString Name = FilterFolder + QString::fromLatin1(FFilter->ClassName()) + SonExtension;
  const QString Path = ManagerFolder().PathCollapse(Name, TManagerFolderFlag{mffAdvance, mffOverride});
  if (ManagerFolder().AdvanceFolder().isEmpty() || !QFileInfo(Path).isAbsolute()) {
    ShowWarning(this, Text("WNoUserFolder"));
    return false;
  }
  TGR32_FilterCollection Collection(nullptr);
  // Each preset is saved as an enabled copy, and the whole list is written as the new user file.
  for (const TGR32_CoreFilter* P : Presets) Collection.Create(CopyFilter(*P));
  QString Error;
  if (!Collection.SaveSon(Path, &Error)) {
    ShowWarning(this, QStringLiteral("%1\n%2\n\n%3").arg(Text("WSaveBad"), Path, Error));
    return false;
  }
  return true;
}

void TWFilterProperty::OnSave() {
  if (!FFilter) return;
  FDelayed->Flush();
  std::vector<const TGR32_CoreFilter*> Presets;
  for (size_t I = 0; I < FPreset.size(); ++I) {
    if (!FPreset[I].User) continue;
    // User presets are kept in gallery order, with the one being edited replaced by the current
    // filter; a new preset goes at the end.
    Presets.push_back(int(I) == FIndex ? FFilter : FPreset[I].Filter.get());
  }
  if (FIndex == -1) Presets.push_back(FFilter);
  if (!WriteUserPresets(Presets)) {
    UpdateButtons();
    return;
  }
  FSaved = true;
  FIndex = -1;
  // After saving, the view returns to the gallery, rebuilt from the files.
  WPages->setCurrentWidget(WGalleryTab);
  FillGallery();
  UpdateButtons();
}

void TWFilterProperty::OnDelete() {
  const int Row = SelectedRow();
  if (!FFilter || Row < 0 || Row >= int(FPreset.size()) || !FPreset[size_t(Row)].User) return;
  std::vector<const TGR32_CoreFilter*> Presets;
  for (size_t I = 0; I < FPreset.size(); ++I)
    if (FPreset[I].User && int(I) != Row) Presets.push_back(FPreset[I].Filter.get());
  if (!WriteUserPresets(Presets)) return;
  FSaved = true;
  FIndex = -1;
  FillGallery();
  UpdateButtons();
}

// ------------------------------------------------------------------ the caller's bracket

TGR32_CoreFilter* AddFilterWithDialog(QWidget* Parent, TGR32_PictureLayer& Layer, QStringView ClassName) {
  // An unknown class returns null before anything is created.
  if (!FindFilterClass(ClassName)) return nullptr;
  std::optional<TDialogHistoryRun> Run;
  // Changes are recorded as one history run only when the layer has a project.
  if (TGR32_CoreProject* Project = Layer.Project()) Run.emplace(*Project);
  TGR32_FilterCollection& Filters = Layer.Filters();
  TGR32_CoreFilter* Filter = Filters.Create(ClassName);
  if (!Filter) return nullptr;
  bool Ok = false;
  try {
    TWFilterProperty Dialog(Parent);
    Ok = Dialog.ExecuteShow(*Filter);
  } catch (...) {
    if (Run) Run->Rollback();
    // The filter is freed only if it is still in the collection.
    if (Filters.IndexOf(Filter) >= 0) Filters.Free(Filter);
    throw;
  }
  if (Ok) {
    // On OK the run is committed and the new filter is returned.
    if (Run) Run->Commit();
    return Filter;
  }
  if (Run) Run->Rollback();
  // Rolling back may already have let the collection free the new filter.
  if (Filters.IndexOf(Filter) >= 0) Filters.Free(Filter);
  return nullptr;
}

}  // namespace mozaro::app
