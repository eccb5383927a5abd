// The program settings dialog.
#include "app/dialogs/SettignsProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "app/dialogs/PageFormatGrid.h"
#include "app/dialogs/PageSize.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/RecoveryCopies.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/RenderingOffScope.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_TransformGroupLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "history/THistoryDisableScope.h"
#include "raster/TKernel.h"
#include "raster/TResampler.h"

namespace mozaro::app {

namespace {

// One interpolation choice: its caption in the combo box, plus the resampler and kernel that are
// set on the project together.
struct TInterpolation {
  const char16_t* Caption;
  TResamplerClass Resampler;
  TKernelClass Kernel;
};

// The combo index is the table index in both Refresh and Apply, so reordering entries changes what
// saved choices mean. Index 3, the bicubic entry, is the default selection and the only one paired
// with the cubic kernel.
const TInterpolation Interpolations[] = {
    {u"Обычная (низкое качество)", TResamplerClass::Of<TNearestResampler>(), TKernelClass::Of<TBoxKernel>()},
    {u"Линейная (хорошее качество)", TResamplerClass::Of<TLinearResampler>(), TKernelClass::Of<TBoxKernel>()},
    {u"Линейная (среднее качество)", TResamplerClass::Of<TDraftResampler>(), TKernelClass::Of<TBoxKernel>()},
    {u"Бикубическая (отличное качество)", TResamplerClass::Of<TKernelResampler>(), TKernelClass::Of<TCubicKernel>()},
};

// Combo positions are cast to and from TGR32_TransformLayerDragMode, so this order must follow
// that enum's values.
const char16_t* const DragModes[] = {u"Непропорциональный", u"Пропорциональный",
                                     u"Непропорциональный относительно центра",
                                     u"Пропорциональный относительно центра", u"Смешанный"};

}  // namespace

TWSettignsProject::TWSettignsProject(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WSettignsProject"));
  setWindowTitle(QStringLiteral("Параметры программы..."));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  // Every spin box steps by 1 and starts at Default. ExecuteShow replaces these values through
  // Refresh before the dialog is shown.
  const auto Spin = [this](const char* Name, int Min, int Max, int Default) {
    auto* S = Named(new QSpinBox(this), Name);
    S->setRange(Min, Max);
    S->setSingleStep(1);
    S->setValue(Default);
    return S;
  };
  // Ranges are: undo depth 3..100, angle step 15..90 degrees, snapping step 1..5 degrees, minimum
  // layer size 5..100 pixels, and autosave from 0 to AutosaveMaxInterval.
  WHistoryDepthValue = Spin("WHistoryDepthValue", 3, 100, 10);
  WTransformLayerAngleStepValue = Spin("WTransformLayerAngleStepValue", 15, 90, 15);
  WTransformLayerAngleNoiseValue = Spin("WTransformLayerAngleNoiseValue", 1, 5, 1);
  WTransformLayerMinSizeXValue = Spin("WTransformLayerMinSizeXValue", 5, 100, 5);
  WTransformLayerMinSizeYValue = Spin("WTransformLayerMinSizeYValue", 5, 100, 5);
  WAutosaveValue = Spin("WAutosaveValue", 0, AutosaveMaxInterval, AutosaveDefaultInterval);
  WTransformLayerFliped = Named(
      new QCheckBox(QStringLiteral("Разрешить отражение слоя при изменении его размеров"), this), "WTransformLayerFliped");
  WTransformLayerGuideDraw =
      Named(new QCheckBox(QStringLiteral("Показывать направляющие линии"), this), "WTransformLayerGuideDraw");
  WTransformRefreshDrag = Named(
      new QCheckBox(QStringLiteral("Показывать содержимое слоя при перетаскивании и повороте"), this),
      "WTransformRefreshDrag");
  WReleaseResamplerValue = Named(new QComboBox(this), "WReleaseResamplerValue");
  for (const TInterpolation& I : Interpolations) WReleaseResamplerValue->addItem(QString::fromUtf16(I.Caption));
  WReleaseResamplerValue->setCurrentIndex(3);
  WTransformLayerPrimaryDragModeValue = Named(new QComboBox(this), "WTransformLayerPrimaryDragModeValue");
  WTransformLayerSecondaryDragModeValue = Named(new QComboBox(this), "WTransformLayerSecondaryDragModeValue");
  for (QComboBox* C : {WTransformLayerPrimaryDragModeValue, WTransformLayerSecondaryDragModeValue})
    for (const char16_t* M : DragModes) C->addItem(QString::fromUtf16(M));
  // The default plain drag is proportional; with CTRL it is proportional about the centre.
  WTransformLayerPrimaryDragModeValue->setCurrentIndex(1);
  WTransformLayerSecondaryDragModeValue->setCurrentIndex(3);
  WSaveFailed = Named(
      new QLabel(QStringLiteral("Настройки не могут быть сохранены. Они действуют до выхода из программы."), this),
      "WSaveFailed");
  // Never shown in the dialog; RunSettings uses its loaded text as the warning when the settings
  // file cannot be written.
  WSaveFailed->hide();

  // A row: the caption, the field and, for numbers, the unit after it.
  const auto Row = [this](QFormLayout* Form, const char* Name, const QString& Caption, QWidget* Field,
                          const char* UnitName = nullptr, const QString& Unit = {}) {
    auto* L = Named(new QLabel(Caption, this), Name);
    L->setBuddy(Field);
    // Only spin boxes get a unit row; for any other field, UnitName and Unit are ignored.
    if (!qobject_cast<QSpinBox*>(Field)) {
      Form->addRow(L, Field);
      return;
    }
    // Number fields keep their own width, with the unit after them.
    auto* Box = new QHBoxLayout;
    Box->addWidget(Field);
    if (UnitName) Box->addWidget(Named(new QLabel(Unit, this), UnitName));
    // The stretch keeps the spin box at its own width instead of filling the form column.
    Box->addStretch(1);
    Form->addRow(L, Box);
  };
  // Gives the box its object name for the loaded texts; the caller supplies its layout.
  const auto Group = [this](QWidget* Page, const char* Name, const QString& Caption) {
    auto* G = Named(new QGroupBox(Caption, Page), Name);
    return G;
  };

  auto* Tabs = Named(new QTabWidget(this), "WPageControl");
  auto* Main = Named(new QWidget(Tabs), "WTabMain");
  auto* Layers = Group(Main, "WGroupLayers", QStringLiteral("Работа со слоями:"));
  auto* LayersForm = new QFormLayout(Layers);
  Row(LayersForm, "WHistoryDepthLabel", QStringLiteral("Число шагов отмены:"), WHistoryDepthValue);
  Row(LayersForm, "WTransformLayerAngleStepLabel", QStringLiteral("Прилипание при повороте каждые:"),
      WTransformLayerAngleStepValue, "WTransformLayerAngleStepUnit", QStringLiteral("градусов"));
  Row(LayersForm, "WTransformLayerAngleNoiseLabel", QStringLiteral("Шаг угла для прилипания:"),
      WTransformLayerAngleNoiseValue, "WTransformLayerAngleNoiseUnit", QStringLiteral("градусов"));
  // Check boxes take a whole row with no caption.
  LayersForm->addRow(WTransformLayerFliped);
  LayersForm->addRow(WTransformLayerGuideDraw);
  LayersForm->addRow(WTransformRefreshDrag);
  auto* Save = Group(Main, "WGroupSave", QStringLiteral("Сохранение проекта:"));
  auto* SaveForm = new QFormLayout(Save);
  Row(SaveForm, "WReleaseResamplerLabel", QStringLiteral("Интерполяция:"), WReleaseResamplerValue);
  Row(SaveForm, "WAutosaveLabel", QStringLiteral("Копия для восстановления через:"), WAutosaveValue, "WAutosaveUnit",
      QStringLiteral("сек. простоя (0 — не делать)"));
  auto* MainLayout = new QVBoxLayout(Main);
  MainLayout->addWidget(Layers);
  MainLayout->addWidget(Save);
  MainLayout->addStretch(1);
  Tabs->addTab(Main, QStringLiteral("Основные"));

  auto* Extra = Named(new QWidget(Tabs), "WTabExtra");
  auto* Resize = Group(Extra, "WGroupResize", QStringLiteral("Изменение размеров:"));
  auto* ResizeForm = new QFormLayout(Resize);
  Row(ResizeForm, "WTransformLayerMinSizeXLabel", QStringLiteral("Мин. ширина слоя:"), WTransformLayerMinSizeXValue,
      "WTransformLayerMinSizeXUnit", QStringLiteral("пикс."));
  Row(ResizeForm, "WTransformLayerMinSizeYLabel", QStringLiteral("Мин. высота слоя:"), WTransformLayerMinSizeYValue,
      "WTransformLayerMinSizeYUnit", QStringLiteral("пикс."));
  Row(ResizeForm, "WTransformLayerPrimaryDragModeLabel", QStringLiteral("Режим изменения размера:"),
      WTransformLayerPrimaryDragModeValue);
  Row(ResizeForm, "WTransformLayerSecondaryDragModeLabel", QStringLiteral("Режим изменения размера при CTRL:"),
      WTransformLayerSecondaryDragModeValue);
  auto* ExtraLayout = new QVBoxLayout(Extra);
  ExtraLayout->addWidget(Resize);
  ExtraLayout->addStretch(1);
  Tabs->addTab(Extra, QStringLiteral("Дополнительные"));

  auto* Ok = Named(new QPushButton(QStringLiteral("ОК"), this), "WOk");
  auto* Cancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "WCancel");
  Ok->setDefault(true);
  auto* Buttons = new QDialogButtonBox(this);
  Buttons->addButton(Ok, QDialogButtonBox::AcceptRole);
  Buttons->addButton(Cancel, QDialogButtonBox::RejectRole);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Tabs);
  Layout->addWidget(Buttons);
  Layout->setSizeConstraint(QLayout::SetFixedSize);

  // Every change to a control records that control, so Apply later sets only what the user
  // changed.
  for (QSpinBox* S : {WHistoryDepthValue, WTransformLayerAngleStepValue, WTransformLayerAngleNoiseValue,
                      WTransformLayerMinSizeXValue, WTransformLayerMinSizeYValue, WAutosaveValue})
    connect(S, &QSpinBox::valueChanged, this, [this, S] { Touch(S); });
  for (QCheckBox* C : {WTransformLayerFliped, WTransformLayerGuideDraw, WTransformRefreshDrag})
    connect(C, &QCheckBox::toggled, this, [this, C] { Touch(C); });
  for (QComboBox* C :
       {WReleaseResamplerValue, WTransformLayerPrimaryDragModeValue, WTransformLayerSecondaryDragModeValue})
    connect(C, &QComboBox::currentIndexChanged, this, [this, C] { Touch(C); });

  LoadWindowTexts(this);
  // Names follow the texts just loaded.
  NameFieldsByLabels(this);
  // The tab widget's internal page stack gets the dialog title as its accessible name.
  if (auto* Stack = Tabs->findChild<QStackedWidget*>()) Stack->setAccessibleName(windowTitle());
  // Anything recorded while texts and names were set up is dropped, so only edits made after
  // construction count.
  FTouched.clear();
}

void TWSettignsProject::Touch(QObject* Control) {
  // Changes made by Refresh are not recorded.
  if (!FRefreshing) FTouched.insert(Control);
}

QStringList TWSettignsProject::Touched() const {
  QStringList Names;
  // Sorting gives a stable order, whatever order the set iterates in.
  for (QObject* O : FTouched) Names.append(O->objectName());
  Names.sort();
  return Names;
}

void TWSettignsProject::Refresh(const TGR32_CoreProject& Project) {
  const TGR32_TransformLayer& T = Project.TransformLayer();
  // The flag stays set for the whole refresh, so none of the setters below mark a control as
  // touched.
  FRefreshing = true;
  WHistoryDepthValue->setValue(Project.History().Depth());
  // Float settings are rounded for the spin boxes: an angle step of 22.5 gives 23. QSpinBox clamps
  // any value outside its range.
  WTransformLayerAngleStepValue->setValue(int(std::lround(T.AngleStep())));
  WTransformLayerAngleNoiseValue->setValue(int(std::lround(T.AngleNoise())));
  WTransformLayerFliped->setChecked(T.Fliped());
  WTransformLayerGuideDraw->setChecked(T.GuideDraw());
  WTransformRefreshDrag->setChecked(T.RefreshDrag());
  // Matched by resampler name only; if nothing matches, the combo keeps its previous index.
  for (int I = 0; I < int(std::size(Interpolations)); ++I)
    if (Interpolations[I].Resampler.Name == Project.ReleaseResampler().Name) WReleaseResamplerValue->setCurrentIndex(I);
  WTransformLayerMinSizeXValue->setValue(int(std::lround(T.MinSize().X)));
  WTransformLayerMinSizeYValue->setValue(int(std::lround(T.MinSize().Y)));
  const auto Mode = [](QComboBox* C, TGR32_TransformLayerDragMode M) {
    // A mode beyond the list leaves the combo unchanged.
    if (int(M) < C->count()) C->setCurrentIndex(int(M));
  };
  Mode(WTransformLayerPrimaryDragModeValue, T.PrimaryDragMode());
  Mode(WTransformLayerSecondaryDragModeValue, T.SecondaryDragMode());
  WAutosaveValue->setValue(ReadAutosaveInterval());
  FRefreshing = false;
  // The dialog opens with nothing touched, so accepting it without edits applies nothing.
  FTouched.clear();
}

bool TWSettignsProject::Apply(TGR32_CoreProject& Project, ProjectView* View) {
  // When nothing changed, nothing is applied, and RunSettings then returns srNone without writing
  // the settings file.
  if (FTouched.isEmpty()) return false;
  const auto Is = [this](QObject* C) { return FTouched.contains(C); };
  // The autosave belongs to the program, not to the document's settings file.
  if (Is(WAutosaveValue)) WriteAutosaveInterval(WAutosaveValue->value());
  std::optional<TProgressScope> Progress;
  // The progress window is shown only when the program has one.
  if (TWProgressBar* Bar = ProgramProgress()) Progress.emplace(*Bar, parentWidget(), Msg(u"LANG_DO_APPLY"), QString());
  // These scopes live until the function returns, so every setter below and RebuildLayers run
  // inside them. They close in reverse order.
  const TProjectUpdateScope Update(Project, false);
  // The view is passed only when it shows this same project; otherwise null is passed.
  const TRenderingOffScope NoRendering(&Project, View && &View->Project() == &Project ? View : nullptr);
  const THistoryDisableScope NoHistory(&Project.History());
  TGR32_TransformLayer& T = Project.TransformLayer();
  if (Is(WReleaseResamplerValue)) {
    const int I = WReleaseResamplerValue->currentIndex();
    // A negative index (an empty combo) or an index past the table changes nothing.
    if (I >= 0 && I < int(std::size(Interpolations))) {
      Project.SetReleaseResampler(Interpolations[I].Resampler);
      Project.SetReleaseResamplerKernel(Interpolations[I].Kernel);
    }
  }
  if (Is(WHistoryDepthValue)) Project.History().SetDepth(WHistoryDepthValue->value());
  if (Is(WTransformLayerAngleStepValue)) T.SetAngleStep(float(WTransformLayerAngleStepValue->value()));
  if (Is(WTransformLayerAngleNoiseValue)) T.SetAngleNoise(float(WTransformLayerAngleNoiseValue->value()));
  if (Is(WTransformLayerFliped)) T.SetFliped(WTransformLayerFliped->isChecked());
  // An untouched axis keeps the project's current value. For example, changing only the width to
  // 40 when the current minimum is 5×12 gives 40×12.
  if (Is(WTransformLayerMinSizeXValue) || Is(WTransformLayerMinSizeYValue)) {
    TFloatPoint Min = T.MinSize();
    if (Is(WTransformLayerMinSizeXValue)) Min.X = float(WTransformLayerMinSizeXValue->value());
    if (Is(WTransformLayerMinSizeYValue)) Min.Y = float(WTransformLayerMinSizeYValue->value());
    T.SetMinSize(Min);
  }
  if (Is(WTransformLayerPrimaryDragModeValue))
    T.SetPrimaryDragMode(TGR32_TransformLayerDragMode(WTransformLayerPrimaryDragModeValue->currentIndex()));
  if (Is(WTransformLayerSecondaryDragModeValue))
    T.SetSecondaryDragMode(TGR32_TransformLayerDragMode(WTransformLayerSecondaryDragModeValue->currentIndex()));
  if (Is(WTransformLayerGuideDraw)) T.SetGuideDraw(WTransformLayerGuideDraw->isChecked());
  // One check box drives four settings: the transform layer's drag and rotate refresh, and the
  // group layer's cropping and drag refresh.
  if (Is(WTransformRefreshDrag)) {
    const bool Live = WTransformRefreshDrag->isChecked();
    T.SetRefreshDrag(Live);
    T.SetRefreshRotate(Live);
    Project.TransformGroupLayer().SetCropped(Live);
    Project.TransformGroupLayer().SetRefreshDrag(Live);
  }
  // The active page is rebuilt after all the changes; without an active page, nothing is rebuilt.
  if (TGR32_CorePage* Page = Project.ActivePage()) Page->RebuildLayers(true);
  return true;
}

bool TWSettignsProject::ExecuteShow(TGR32_CoreProject& Project, ProjectView* View) {
  Refresh(Project);
  // Cancelling applies nothing and returns false.
  if (exec() != QDialog::Accepted) return false;
  return Apply(Project, View);
}

TSettingsRun RunSettings(QWidget* Main, TGR32_CoreProject& Project, const QString& EnvFile, ProjectView* View) {
  TWSettignsProject Dialog(Main);
  if (!Dialog.ExecuteShow(Project, View)) return TSettingsRun::srNone;
  // An empty EnvFile counts as stored without writing anything.
  if (EnvFile.isEmpty() || Project.SaveEnvSon(EnvFile)) return TSettingsRun::srStored;
  // The settings stay applied; only storing them failed. The warning shows WSaveFailed's loaded
  // text followed by the file name.
  ShowWarning(Main, Dialog.WSaveFailed->text() + QStringLiteral("\n") + EnvFile);
  return TSettingsRun::srNotStored;
}

}  // namespace mozaro::app
