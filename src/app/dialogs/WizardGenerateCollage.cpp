// The generate-collage wizard: a grid of photos built on the active page as one undo step.
#include "app/dialogs/WizardGenerateCollage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/dialogs/PageFormatGrid.h"
#include "app/dialogs/PageSize.h"
#include "app/toolkit/ColorChoice.h"
#include "app/toolkit/Global.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/NumberText.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ProjectView.h"
#include "app/view/RenderingOffScope.h"
#include "app/view/ThumbnailView.h"
#include "components/BitmapImage.h"
#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_LayerCollection.h"
#include "engine/TGR32_PageCollection.h"
#include "engine/TGR32_PageFormat.h"
#include "generate/CollageGridFile.h"
#include "generate/CollageType.h"
#include "history/TGR32_History.h"
#include "history/THistoryDisableScope.h"
#include "raster/TBitmap32.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

// Design quality given to both preview projects in the constructor, so their pages are drawn at
// this setting rather than the user project's.
constexpr int PreviewQuality = 10;

/// A percent field: the decimal comma shown, "," and "." accepted, the value clamped to the range.
class TPercentSpin : public QDoubleSpinBox {
 public:
  // Keyboard tracking is off, so valueChanged fires only when editing ends (Enter, focus loss or
  // the arrows), not on every keystroke. Each connected handler therefore schedules at most one
  // preview per finished edit.
  TPercentSpin(QWidget* Parent, double Min, double Max, int Decimals, double Step, double Value)
      : QDoubleSpinBox(Parent) {
    setDecimals(Decimals);
    setRange(Min, Max);
    setSingleStep(Step);
    setValue(Value);
    setKeyboardTracking(false);
  }
  // Shows the value with the field's own number of decimals through FormatNumber, which is what
  // gives the decimal comma.
  QString textFromValue(double Value) const override { return FormatNumber(Value, decimals()); }
  double valueFromText(const QString& Text) const override {
    // Text that ParseNumber rejects keeps the current value, and a parsed value is clamped to the
    // field's range, so typing 75 into a 0–50 margin gives 50.
    return std::clamp(ParseNumber(Text).value_or(value()), minimum(), maximum());
  }
  // Only digits, ',' and '.' may be typed, so a minus sign is refused; every range set below
  // starts at 0 or more. Empty text, or allowed characters that do not parse, stay Intermediate:
  // the field keeps them while typing, and valueFromText falls back to the old value.
  QValidator::State validate(QString& Text, int&) const override {
    const QString T = Text.trimmed();
    if (T.isEmpty()) return QValidator::Intermediate;
    for (const QChar C : T)
      if (!C.isDigit() && C != u',' && C != u'.') return QValidator::Invalid;
    return ParseNumber(T) ? QValidator::Acceptable : QValidator::Intermediate;
  }
};

// A horizontal slider with the given range and a minimum width, so short ranges such as 0–10 still
// get a usable length.
QSlider* NewSlider(QWidget* Parent, const char* Name, int Min, int Max) {
  auto* S = Named(new QSlider(Qt::Horizontal, Parent), Name);
  S->setRange(Min, Max);
  S->setMinimumWidth(140);
  return S;
}

// These hidden labels carry message texts. ExecuteInit runs LoadWindowTexts over the dialog, and
// later code reads them back with text() for warnings and accessible names, so the strings come
// from the labels rather than the literals.
QLabel* HiddenText(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = Named(new QLabel(Text, Parent), Name);
  L->hide();
  return L;
}

// A project without an active page is left alone. History is disabled for the clear, so emptying a
// preview records no undo step. The active layer is dropped before the layers are cleared.
void ClearPage(TGR32_CoreProject& P) {
  TGR32_CorePage* Page = P.ActivePage();
  if (!Page) return;
  const THistoryDisableScope NoHistory(&P.History());
  Page->SetActiveLayer(nullptr);
  Page->Layers().Clear();
}

// Counts only items that are TGR32_CoreLayer and are not marked Deleted; items of any other type
// are skipped. Apply uses the result to refuse an empty preview.
int LiveLayerCount(TGR32_CorePage& Page) {
  int N = 0;
  for (int I = 0; I < Page.Layers().Count(); ++I)
    if (auto* L = dynamic_cast<TGR32_CoreLayer*>(Page.Layers().Items(I)); L && !L->Deleted()) ++N;
  return N;
}

// Keeps the alpha of the 32-bit colour as it is.
QColor ToQColor(TColor32 C) { return QColor::fromRgba(C); }
// Forces full opacity whatever the chooser returned: a half-transparent 0x80RRGGBB becomes
// 0xFFRRGGBB.
TColor32 ToColor32(const QColor& C) { return TColor32(C.rgba()) | 0xFF000000u; }

/// Sets Box's check state without a signal.
void SetChecked(QCheckBox* Box, bool On) {
  // The blocker keeps toggled from reaching the handlers, which would write FEffect and call
  // EffectChanged while the controls are only being filled from FEffect.
  const QSignalBlocker Block(Box);
  Box->setChecked(On);
}
void SetSlider(QSlider* Slider, int Value) {
  // Same for the sliders: their valueChanged handlers must not rewrite FEffect while it is being
  // shown.
  const QSignalBlocker Block(Slider);
  Slider->setValue(Value);
}

/// Marks a flag for a scope.
class TFlagScope {
 public:
  // Stores the flag's earlier value and restores it on destruction instead of clearing it, so a
  // nested scope leaves an outer one's true in place.
  explicit TFlagScope(bool& Flag) : FFlag(Flag), FWas(Flag) { Flag = true; }
  ~TFlagScope() { FFlag = FWas; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FWas;
};

}  // namespace

// The pages are built first because the preview set-up below uses WSetupPreview and WPreview.
// Timers are made after the pages; their handlers only run after construction. ShowGrid and
// ExecuteRefreshEffect fill the fields under FUpdating, so no preview is scheduled. ExecuteInit
// runs last, while FProject is still null.
TWWizardGenerateCollage::TWWizardGenerateCollage(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WWizardGenerateCollage"));
  setWindowTitle(QStringLiteral("Коллаж сеткой"));
  setModal(true);

  WPages = new QStackedWidget(this);
  // Pages[i] is the i-th widget of the stack. The Page* constants index both the array and
  // setCurrentIndex, so they must be 0 to 4 in the order BuildPage* fills them.
  QWidget* Pages[5];
  for (QWidget*& P : Pages) {
    P = new QWidget(WPages);
    WPages->addWidget(P);
  }
  WTextNoRoom = HiddenText(this, "WTextNoRoom", QStringLiteral("Поля и отступы не оставляют места для фото."));
  WTextTemplateBad = HiddenText(this, "WTextTemplateBad", QStringLiteral("Шаблон не может быть прочитан"));
  WTextGenerateBad = HiddenText(this, "WTextGenerateBad", QStringLiteral("Коллаж не может быть создан"));
  WTextSetupPreview = HiddenText(this, "WTextSetupPreview", QStringLiteral("Предпросмотр сетки"));
  WTextPreview = HiddenText(this, "WTextPreview", QStringLiteral("Предпросмотр коллажа"));
  WTextTemplates = HiddenText(this, "WTextTemplates", QStringLiteral("Шаблоны сетки"));
  WTextPhotos = HiddenText(this, "WTextPhotos", QStringLiteral("Ваши фотографии"));

  BuildPageType(Pages[PageType]);
  BuildPageTemplate(Pages[PageTemplate]);
  BuildPageSetup(Pages[PageSetup]);
  BuildPageFiles(Pages[PageFiles]);
  BuildPagePreview(Pages[PagePreview]);

  WBack = Named(new QPushButton(QStringLiteral("Назад"), this), "WBack");
  WNext = Named(new QPushButton(QStringLiteral("Далее"), this), "WNext");
  WFinish = Named(new QPushButton(QStringLiteral("Готово"), this), "WFinish");
  WCancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "WCancel");
  // No button is an auto-default. Together with keyPressEvent this keeps Enter from pressing Next
  // or Finish.
  for (QPushButton* B : {WBack, WNext, WFinish, WCancel}) B->setAutoDefault(false);
  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch(1);
  for (QPushButton* B : {WBack, WNext, WFinish, WCancel}) Buttons->addWidget(B);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WPages, 1);
  Layout->addLayout(Buttons);

  connect(WBack, &QPushButton::clicked, this, &TWWizardGenerateCollage::PrevPage);
  connect(WNext, &QPushButton::clicked, this, &TWWizardGenerateCollage::NextPage);
  connect(WFinish, &QPushButton::clicked, this, [this] {
    // Finish is refused while a build runs or one is still scheduled, so the accepted collage is
    // the one built from the current settings and effect.
    if (FGenerating || WGenerateTimer->isActive() || WEffectTimer->isActive()) return;
    accept();
  });
  connect(WCancel, &QPushButton::clicked, this, &TWWizardGenerateCollage::reject);

  WGenerateTimer = Named(new QTimer(this), "WGenerateTimer");
  // Both timers are single-shot and are restarted on every change. A burst of edits therefore
  // produces one build or effect pass, GenerateInterval after the last edit.
  WGenerateTimer->setSingleShot(true);
  WGenerateTimer->setInterval(GenerateInterval);
  connect(WGenerateTimer, &QTimer::timeout, this, &TWWizardGenerateCollage::OnGenerateTick);
  WEffectTimer = Named(new QTimer(this), "WEffectTimer");
  WEffectTimer->setSingleShot(true);
  WEffectTimer->setInterval(GenerateInterval);
  connect(WEffectTimer, &QTimer::timeout, this, &TWWizardGenerateCollage::OnEffectTick);

  // Each preview shows one empty page; nothing the previews do is recorded.
  for (ProjectView* V : {WSetupPreview, WPreview}) {
    // Each preview gets its own single active page with history off; ClearPage, ExecuteShow and
    // the builds all work on ActivePage().
    TGR32_CoreProject& P = V->Project();
    P.SetDesignQuality(PreviewQuality);
    P.History().SetEnable(false);
    P.SetActivePage(&P.Pages().CreatePage());
  }
  // The effect starts from the default and is shown in the controls; the grid fields show whatever
  // FGridProp holds at this point.
  FEffect = CollageEffectDefault();
  ShowGrid();
  ExecuteRefreshEffect();
  resize(900, 620);
  ExecuteInit();
}

TWWizardGenerateCollage::~TWWizardGenerateCollage() = default;

// ------------------------------------------------------------------ pages

void TWWizardGenerateCollage::BuildPageType(QWidget* Page) {
  // The first page offers the collage kinds; clicking one sets the type and jumps to the template
  // page.
  auto* Label = Named(new QLabel(QStringLiteral("Выберите тип коллажа:"), Page), "WLabelType");
  WTypeGrid = Named(new QPushButton(QStringLiteral("Простой"), Page), "WTypeGrid");
  WTypePicture = Named(new QPushButton(QStringLiteral("Фигурный"), Page), "WTypePicture");
  WTypeSpiral = Named(new QPushButton(QStringLiteral("Спиральный"), Page), "WTypeSpiral");
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(Label);
  // Pairs each button with the generator's kind, so the enabled state comes from
  // CollageTypeHasArrangement for that kind.
  const std::pair<QPushButton*, TGR32_CollageType> Kinds[] = {{WTypeGrid, TGR32_CollageType::ctGrid},
                                                              {WTypePicture, TGR32_CollageType::ctPicture},
                                                              {WTypeSpiral, TGR32_CollageType::ctSpiral}};
  for (const auto& [B, Kind] : Kinds) {
    B->setMinimumHeight(56);
    B->setAutoDefault(false);
    QFont F = B->font();
    F.setPointSizeF(F.pointSizeF() * 1.3);
    B->setFont(F);
    // Only kinds the generator can arrange are offered: the others would only empty the page.
    B->setEnabled(CollageTypeHasArrangement(Kind));
    Layout->addWidget(B);
  }
  Layout->addStretch(1);
  connect(WTypeGrid, &QPushButton::clicked, this, [this] { ChooseType(TWizardGenerateCollageType::wgcGrid); });
  connect(WTypePicture, &QPushButton::clicked, this, [this] { ChooseType(TWizardGenerateCollageType::wgcPicture); });
  connect(WTypeSpiral, &QPushButton::clicked, this, [this] { ChooseType(TWizardGenerateCollageType::wgcSpiral); });
}

void TWWizardGenerateCollage::BuildPageTemplate(QWidget* Page) {
  // Single selection without captions: TemplateNext takes the first selected thumbnail as the
  // template.
  WTemplateImages = Named(new ThumbnailView(Page), "WTemplateImages");
  WTemplateImages->SetThumbSize(QSize(ThumbSize, ThumbSize));
  WTemplateImages->SetCaption(TThumbnailCaption::tcNone);
  WTemplateImages->SetMultiSelect(false);
  WTemplateImages->setDragEnabled(false);
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(WTemplateImages, 1);
  // Selection changes re-run UpdateButtons, which enables Next only when a template is selected.
  connect(WTemplateImages->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TWWizardGenerateCollage::UpdateButtons);
  connect(WTemplateImages, &QAbstractItemView::doubleClicked, this, [this] {
    // Buttons are brought up to date before the check, so a double-click on a thumbnail advances
    // only when it left a selection.
    UpdateButtons();
    if (WNext->isEnabled()) NextPage();
  });
}

void TWWizardGenerateCollage::BuildPageSetup(QWidget* Page) {
  // The setup preview is display only: no focus, mouse events pass through and drops are refused,
  // so the user cannot edit the preview page.
  WSetupPreview = Named(new ProjectView(Page), "WSetupPreview");
  WSetupPreview->setMinimumSize(360, 300);
  WSetupPreview->setFocusPolicy(Qt::NoFocus);
  WSetupPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
  WSetupPreview->setAcceptDrops(false);

  // The fields show percents; FieldsGrid divides by 100 into the fractions FGridProp holds, and
  // ShowGrid multiplies back.
  auto Percent = [Page](const char* Name, double Min, double Max, int Decimals, double Step, double Value) {
    return Named(static_cast<QDoubleSpinBox*>(new TPercentSpin(Page, Min, Max, Decimals, Step, Value)), Name);
  };
  WCenterEnable = Named(new QCheckBox(QStringLiteral("Использовать"), Page), "WCenterEnable");
  // Centre photo size ranges 20–80 %, offsets and margins 0–50 %; the defaults here are
  // overwritten by ShowGrid.
  WCenterWidth = Percent("WCenterWidth", 20, 80, 2, 1, 50);
  WCenterHeight = Percent("WCenterHeight", 20, 80, 2, 1, 50);
  WOffsetX = Percent("WOffsetX", 0, 50, 1, 0.2, 1);
  WOffsetY = Percent("WOffsetY", 0, 50, 1, 0.2, 1);
  WMarginLeft = Percent("WMarginLeft", 0, 50, 1, 0.2, 1);
  WMarginRight = Percent("WMarginRight", 0, 50, 1, 0.2, 1);
  WMarginTop = Percent("WMarginTop", 0, 50, 1, 0.2, 1);
  WMarginBottom = Percent("WMarginBottom", 0, 50, 1, 0.2, 1);
  WCountX = Named(new QSpinBox(Page), "WCountX");
  WCountY = Named(new QSpinBox(Page), "WCountY");
  // The grid has 1 to 20 cells per direction. Tracking is off for the same reason as in
  // TPercentSpin.
  for (QSpinBox* S : {WCountX, WCountY}) {
    S->setRange(1, 20);
    S->setValue(4);
    S->setKeyboardTracking(false);
  }

  // Makes a titled group box together with its grid layout.
  auto Group = [Page](const char* Name, const QString& Title) {
    auto* G = Named(new QGroupBox(Title, Page), Name);
    return std::pair{G, new QGridLayout(G)};
  };
  // Appends a label and field at the next free row of the group; the buddy lets the label's
  // mnemonic focus the field.
  auto Row = [](QGridLayout* L, QWidget* G, const char* Name, const QString& Text, QWidget* Field) {
    auto* Label = Named(new QLabel(Text, G), Name);
    Label->setBuddy(Field);
    const int R = L->rowCount();
    L->addWidget(Label, R, 0);
    L->addWidget(Field, R, 1);
  };
  auto [Center, CenterL] = Group("WGroupCenter", QStringLiteral("Центральное фото"));
  CenterL->addWidget(WCenterEnable, 0, 0, 1, 2);
  Row(CenterL, Center, "WLabelCenterWidth", QStringLiteral("Ширина:"), WCenterWidth);
  Row(CenterL, Center, "WLabelCenterHeight", QStringLiteral("Высота:"), WCenterHeight);
  auto [Offset, OffsetL] = Group("WGroupOffset", QStringLiteral("Отступы между фото"));
  Row(OffsetL, Offset, "WLabelOffsetX", QStringLiteral("По горизонтали:"), WOffsetX);
  Row(OffsetL, Offset, "WLabelOffsetY", QStringLiteral("По вертикали:"), WOffsetY);
  auto [Margin, MarginL] = Group("WGroupMargin", QStringLiteral("Поля страницы"));
  Row(MarginL, Margin, "WLabelMarginLeft", QStringLiteral("Слева:"), WMarginLeft);
  Row(MarginL, Margin, "WLabelMarginRight", QStringLiteral("Справа:"), WMarginRight);
  Row(MarginL, Margin, "WLabelMarginTop", QStringLiteral("Сверху:"), WMarginTop);
  Row(MarginL, Margin, "WLabelMarginBottom", QStringLiteral("Снизу:"), WMarginBottom);
  auto [Count, CountL] = Group("WGroupCount", QStringLiteral("Количество"));
  Row(CountL, Count, "WLabelCountX", QStringLiteral("По горизонтали:"), WCountX);
  Row(CountL, Count, "WLabelCountY", QStringLiteral("По вертикали:"), WCountY);
  WGridStatus = Named(new QLabel(Page), "WGridStatus");
  WGridStatus->setWordWrap(true);

  auto* Fields = new QVBoxLayout;
  for (QWidget* G : {static_cast<QWidget*>(Center), static_cast<QWidget*>(Offset), static_cast<QWidget*>(Margin),
                     static_cast<QWidget*>(Count)})
    Fields->addWidget(G);
  Fields->addWidget(WGridStatus);
  Fields->addStretch(1);
  auto* Layout = new QHBoxLayout(Page);
  Layout->addWidget(WSetupPreview, 1);
  Layout->addLayout(Fields);

  // Programmatic fills run under FUpdating and are ignored. A user edit re-checks whether the grid
  // still has room, then schedules a new setup preview.
  auto Changed = [this] {
    if (FUpdating) return;
    UpdateButtons();
    ExecuteRefreshPreview();
  };
  connect(WCenterEnable, &QCheckBox::toggled, this, Changed);
  for (QDoubleSpinBox* S : {WCenterWidth, WCenterHeight, WOffsetX, WOffsetY, WMarginLeft, WMarginRight, WMarginTop,
                            WMarginBottom})
    connect(S, &QDoubleSpinBox::valueChanged, this, Changed);
  for (QSpinBox* S : {WCountX, WCountY}) connect(S, &QSpinBox::valueChanged, this, Changed);
}

void TWWizardGenerateCollage::BuildPageFiles(QWidget* Page) {
  auto* Label = Named(new QLabel(QStringLiteral("Добавьте ваши фотографии:"), Page), "WLabelFiles");
  WAddPhoto = Named(new QPushButton(QStringLiteral("Добавить фото"), Page), "WAddPhoto");
  WAddFolder = Named(new QPushButton(QStringLiteral("Добавить папку"), Page), "WAddFolder");
  WRemovePhoto = Named(new QPushButton(QStringLiteral("Убрать из списка"), Page), "WRemovePhoto");
  WClearPhotos = Named(new QPushButton(QStringLiteral("Очистить список"), Page), "WClearPhotos");
  // Photos show their full names, one at a time selectable. The context menu is handled below, and
  // the event filter catches the Delete key.
  WFileImages = Named(new ThumbnailView(Page), "WFileImages");
  WFileImages->SetCaption(TThumbnailCaption::tcFullName);
  WFileImages->SetMultiSelect(false);
  WFileImages->setDragEnabled(false);
  WFileImages->setContextMenuPolicy(Qt::CustomContextMenu);
  WFileImages->installEventFilter(this);
  WFileStatus = Named(new QLabel(Page), "WFileStatus");
  WFilePopup = Named(new QMenu(this), "WFilePopup");
  WFilePopupReplace = Named(WFilePopup->addAction(QStringLiteral("Заменить")), "WFilePopupReplace");
  WFilePopupDelete = Named(WFilePopup->addAction(QStringLiteral("Удалить")), "WFilePopupDelete");

  auto* Buttons = new QHBoxLayout;
  for (QPushButton* B : {WAddPhoto, WAddFolder, WRemovePhoto, WClearPhotos}) {
    B->setAutoDefault(false);
    Buttons->addWidget(B);
  }
  Buttons->addStretch(1);
  auto* Layout = new QVBoxLayout(Page);
  Layout->addWidget(Label);
  Layout->addLayout(Buttons);
  Layout->addWidget(WFileImages, 1);
  Layout->addWidget(WFileStatus);

  connect(WAddPhoto, &QPushButton::clicked, this, &TWWizardGenerateCollage::OnAddPhotos);
  connect(WAddFolder, &QPushButton::clicked, this, &TWWizardGenerateCollage::OnAddFolder);
  connect(WRemovePhoto, &QPushButton::clicked, this, &TWWizardGenerateCollage::OnRemovePhoto);
  // Clearing is a replacement by an empty list with nothing selected.
  connect(WClearPhotos, &QPushButton::clicked, this, [this] { SetPhotos({}, -1); });
  connect(WFilePopupReplace, &QAction::triggered, this, &TWWizardGenerateCollage::OnReplacePhoto);
  connect(WFilePopupDelete, &QAction::triggered, this, &TWWizardGenerateCollage::OnRemovePhoto);
  // Selection drives the enabled state of Replace, Delete and Remove in ExecuteRefreshFile.
  connect(WFileImages->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TWWizardGenerateCollage::ExecuteRefreshFile);
  connect(WFileImages, &QWidget::customContextMenuRequested, this, [this](const QPoint& Point) {
    // A right-click selects the item under the cursor, or clears the selection on empty space, so
    // the menu's actions are enabled for what was clicked.
    const QModelIndex Index = WFileImages->indexAt(Point);
    if (Index.isValid()) WFileImages->setCurrentIndex(Index);
    else WFileImages->clearSelection();
    ExecuteRefreshFile();
    WFilePopup->popup(WFileImages->viewport()->mapToGlobal(Point));
  });
}

void TWWizardGenerateCollage::BuildPagePreview(QWidget* Page) {
  // The final preview is display only, like the setup preview.
  WPreview = Named(new ProjectView(Page), "WPreview");
  WPreview->setMinimumSize(420, 320);
  WPreview->setFocusPolicy(Qt::NoFocus);
  WPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
  WPreview->setAcceptDrops(false);
  WShuffle = Named(new QPushButton(QStringLiteral("Перемешать"), Page), "WShuffle");

  auto* Shadow = Named(new QGroupBox(Page), "WGroupShadow");
  WShadowEnable = Named(new QCheckBox(QStringLiteral("Тень"), Shadow), "WShadowEnable");
  WShadowColor = Named(new QPushButton(QStringLiteral("Выбрать"), Shadow), "WShadowColor");
  // Length and softness sliders run in tenths, so 0–25 gives 0.0–2.5. The angle slider gives whole
  // values from -180 to 180, and contour width 0–10.
  WShadowLength = NewSlider(Shadow, "WShadowLength", 0, 25);
  WShadowSmooth = NewSlider(Shadow, "WShadowSmooth", 0, 25);
  WShadowAngle = NewSlider(Shadow, "WShadowAngle", -180, 180);
  auto* Contour = Named(new QGroupBox(Page), "WGroupConture");
  WContureEnable = Named(new QCheckBox(QStringLiteral("Контур"), Contour), "WContureEnable");
  WContureColor = Named(new QPushButton(QStringLiteral("Выбрать"), Contour), "WContureColor");
  WContureWidth = NewSlider(Contour, "WContureWidth", 0, 10);
  WClearLayers = Named(new QCheckBox(QStringLiteral("Очистить предыдущие слои"), Page), "WClearLayers");
  WSaveTemplate = Named(new QPushButton(QStringLiteral("Сохранить шаблон"), Page), "WSaveTemplate");
  for (QPushButton* B : {WShuffle, WShadowColor, WContureColor, WSaveTemplate}) B->setAutoDefault(false);

  auto Row = [](QGridLayout* L, QWidget* G, const char* Name, const QString& Text, QWidget* Field) {
    auto* Label = Named(new QLabel(Text, G), Name);
    Label->setBuddy(Field);
    const int R = L->rowCount();
    L->addWidget(Label, R, 0);
    L->addWidget(Field, R, 1);
  };
  auto* ShadowL = new QGridLayout(Shadow);
  ShadowL->addWidget(WShadowEnable, 0, 0, 1, 2);
  Row(ShadowL, Shadow, "WLabelShadowColor", QStringLiteral("Цвет"), WShadowColor);
  Row(ShadowL, Shadow, "WLabelShadowLength", QStringLiteral("Длина"), WShadowLength);
  Row(ShadowL, Shadow, "WLabelShadowSmooth", QStringLiteral("Мягкость"), WShadowSmooth);
  Row(ShadowL, Shadow, "WLabelShadowAngle", QStringLiteral("Угол"), WShadowAngle);
  auto* ContourL = new QGridLayout(Contour);
  ContourL->addWidget(WContureEnable, 0, 0, 1, 2);
  Row(ContourL, Contour, "WLabelContureColor", QStringLiteral("Цвет"), WContureColor);
  Row(ContourL, Contour, "WLabelContureWidth", QStringLiteral("Ширина"), WContureWidth);

  auto* Side = new QVBoxLayout;
  Side->addWidget(WShuffle);
  Side->addWidget(Shadow);
  Side->addWidget(Contour);
  Side->addWidget(WClearLayers);
  Side->addWidget(WSaveTemplate);
  Side->addStretch(1);
  auto* Layout = new QHBoxLayout(Page);
  Layout->addWidget(WPreview, 1);
  Layout->addLayout(Side);

  connect(WShuffle, &QPushButton::clicked, this, &TWWizardGenerateCollage::OnShuffle);
  connect(WSaveTemplate, &QPushButton::clicked, this, &TWWizardGenerateCollage::OnSaveTemplate);
  connect(WShadowColor, &QPushButton::clicked, this, [this] { ChooseEffectColor(true); });
  connect(WContureColor, &QPushButton::clicked, this, [this] { ChooseEffectColor(false); });
  connect(WShadowEnable, &QCheckBox::toggled, this, [this](bool On) {
    FEffect.Shadow.Enable = On;
    EffectChanged();
  });
  connect(WContureEnable, &QCheckBox::toggled, this, [this](bool On) {
    FEffect.Conture.Enable = On;
    EffectChanged();
  });
  connect(WShadowLength, &QSlider::valueChanged, this, [this](int V) {
    // Dividing by ten turns slider 12 into a length of 1.2. An unchanged value does not restart
    // the effect timer.
    if (FEffect.Shadow.Length == V / 10.0f) return;
    FEffect.Shadow.Length = V / 10.0f;
    EffectChanged();
  });
  connect(WShadowSmooth, &QSlider::valueChanged, this, [this](int V) {
    if (FEffect.Shadow.Smooth == V / 10.0f) return;
    FEffect.Shadow.Smooth = V / 10.0f;
    EffectChanged();
  });
  connect(WShadowAngle, &QSlider::valueChanged, this, [this](int V) {
    if (FEffect.Shadow.Angle == float(V)) return;
    FEffect.Shadow.Angle = float(V);
    EffectChanged();
  });
  connect(WContureWidth, &QSlider::valueChanged, this, [this](int V) {
    // One width sets all four contour sides; only Left is compared to detect a change.
    if (FEffect.Conture.Size.Left == V) return;
    FEffect.Conture.Size = TRect{V, V, V, V};
    EffectChanged();
  });
}

// ------------------------------------------------------------------ run

void TWWizardGenerateCollage::ExecuteInit() {
  // Texts are loaded before they are read back from the hidden labels below.
  LoadWindowTexts(this);
  WPages->setAccessibleName(windowTitle());
  WTemplateImages->setAccessibleName(WTextTemplates->text());
  WFileImages->setAccessibleName(WTextPhotos->text());
  WSetupPreview->setAccessibleName(WTextSetupPreview->text());
  WPreview->setAccessibleName(WTextPreview->text());
  // The wallpaper is the chosen skin's Background.jpg, with a default skin when none is stored.
  // The path is collapsed against the base folder and used only when it names an existing file.
  // The loading result for the preview backgrounds is ignored.
  const QString Wallpaper = ManagerFolder().PathCollapse(
      RegReadString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Black")) + QStringLiteral("/Background.jpg"),
      TManagerFolderFlag{mffBase});
  if (QFileInfo(Wallpaper).isFile()) {
    WTemplateImages->SetWallpaper(Wallpaper);
    WFileImages->SetWallpaper(Wallpaper);
    for (ProjectView* V : {WSetupPreview, WPreview})
      static_cast<void>(V->Project().Background().LoadImageEn(Wallpaper));
  }
  // FProject is set only inside ExecuteShow, so during construction the photo status is not
  // computed.
  if (FProject) ExecuteRefreshFile();
}

// Returns false at once when the project has no active page or the dialog is already showing.
// Otherwise it resets the type, count and photo lists, and clears leftovers from a previous run
// before copying the user's page.
bool TWWizardGenerateCollage::ExecuteShow(TGR32_CoreProject& Project) {
  TGR32_CorePage* User = Project.ActivePage();
  if (!User || isVisible()) return false;
  FProject = &Project;
  FTypes = TWizardGenerateCollageType::wgcUnknown;
  FImageCount = 0;
  FFileList.clear();
  SetPhotos({}, -1);
  ShowPage(PageType);
  ClearPreviews();
  {
    // The setup preview takes the page's format, the final preview its whole look.
    TGR32_CorePage& Setup = *WSetupPreview->Project().ActivePage();
    // The setup preview needs only the page format to lay out cells. The final preview copies the
    // page, its frame and contour so the collage looks as it will on the user's page, without any
    // history.
    Setup.PageFormat().Assign(User->PageFormat());
    TGR32_CoreProject& P = WPreview->Project();
    const THistoryDisableScope NoHistory(&P.History());
    TGR32_CorePage& Final = *P.ActivePage();
    Final.Copy(*User);
    Final.Frame().Assign(User->Frame());
    Final.SetContureEnable(User->ContureEnable());
    Final.SetContureSize(User->ContureSize());
    Final.SetContureColor(User->ContureColor());
  }
  // Although ShowPage(PageType) ran above, this selects the grid kind, loads its templates and
  // opens on the template page.
  ChooseType(TWizardGenerateCollageType::wgcGrid);
  const bool Ok = exec() == QDialog::Accepted;
  // Stopping both timers keeps a pending tick from building into previews that are about to be
  // cleared.
  WGenerateTimer->stop();
  WEffectTimer->stop();
  // Apply runs only after "Готово". Afterwards both previews are emptied and FProject dropped, so
  // ticks or refreshes outside a run do nothing.
  const bool Made = Ok && Apply(Project);
  ClearPreviews();
  FProject = nullptr;
  return Made;
}

bool TWWizardGenerateCollage::Apply(TGR32_CoreProject& Project) {
  // Both the count of the last build and the layers actually present are checked. A non-grid type
  // builds nothing, so FImageCount stays 0 and the user page is not touched.
  TGR32_CorePage& Source = *WPreview->Project().ActivePage();
  // Nothing to place: the page stays as it is (clearing alone would only take the user's layers).
  if (FImageCount == 0 || LiveLayerCount(Source) == 0) return false;
  try {
    // The dialog is closed by now, so the progress and any warning attach to the parent window.
    // Rendering of the user project is off during the copy; the progress callback keeps the
    // interface responsive.
    const TProgressScope Busy(Progress(), parentWidget(), Msg(u"LANG_PLEASE_WAIT"), Msg(u"LANG_DO_GENERATE"));
    const TRenderingOffScope Rendering(&Project);
    TCollageCopyOptions Options;
    Options.ClearPage = WClearLayers->isChecked();
    Options.Progress = [](int32_t, int32_t) { ProcessPendingMessages(); };
    // True only when at least one layer reached the user's page. "Очистить предыдущие слои"
    // decides whether its old layers go first.
    return CollageCopyLayers(Project, Source, Options) > 0;
  } catch (const std::exception& Error) {
    // A failed copy is reported with the exception's text and counts as nothing made.
    ShowWarning(parentWidget(), WTextGenerateBad->text() + QStringLiteral("\n") + QString::fromUtf8(Error.what()));
    return false;
  }
}

void TWWizardGenerateCollage::ClearPreviews() {
  for (ProjectView* V : {WSetupPreview, WPreview}) {
    TGR32_CoreProject& P = V->Project();
    // The clear runs inside an update scope of the preview project.
    const TProjectUpdateScope Update(P);
    ClearPage(P);
  }
}

TWProgressBar& TWWizardGenerateCollage::Progress() {
  // The program-wide progress bar is used when there is one; otherwise the dialog makes its own
  // once and keeps it.
  if (TWProgressBar* Bar = ProgramProgress()) return *Bar;
  if (!FOwnProgress) FOwnProgress = std::make_unique<TWProgressBar>();
  return *FOwnProgress;
}

void TWWizardGenerateCollage::closeEvent(QCloseEvent* Event) {
  // A generation still holds the previews: the window goes when it is done.
  if (FGenerating || IsBusy()) {
    Event->ignore();
    return;
  }
  QDialog::closeEvent(Event);
}

void TWWizardGenerateCollage::reject() {
  if (FGenerating || IsBusy()) return;
  QDialog::reject();
}

bool TWWizardGenerateCollage::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == WFileImages && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
    OnRemovePhoto();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TWWizardGenerateCollage::keyPressEvent(QKeyEvent* Event) {
  // Enter never finishes the wizard: only a deliberate click does.
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) return;
  // Escape and all other keys keep the dialog's usual handling.
  QDialog::keyPressEvent(Event);
}

// ------------------------------------------------------------------ steps

int TWWizardGenerateCollage::PageIndex() const { return WPages->currentIndex(); }

void TWWizardGenerateCollage::ShowPage(int Index) {
  WPages->setCurrentIndex(Index);
  UpdateButtons();
}

void TWWizardGenerateCollage::UpdateButtons() {
  const int Page = PageIndex();
  // Back is hidden on the type page, Next on the type and preview pages, and Finish is shown only
  // on the preview page.
  WBack->setVisible(Page != PageType);
  WNext->setVisible(Page != PageType && Page != PagePreview);
  WFinish->setVisible(Page == PagePreview);
  bool Next = false;
  if (Page == PageTemplate) Next = !WTemplateImages->SelectedFiles().isEmpty();
  else if (Page == PageSetup) {
    // Only the grid kind needs room: when margins and offsets leave RecommendedCount at 0, the
    // status shows the no-room text and Next is disabled. Other kinds always pass this check.
    const bool Room = FTypes != TWizardGenerateCollageType::wgcGrid || RecommendedCount() > 0;
    WGridStatus->setText(Room ? QString() : WTextNoRoom->text());
    WGridStatus->setVisible(!Room);
    Next = Room;
  } else if (Page == PageFiles)
    Next = WFileImages->Count() > 0;
  WNext->setEnabled(Next);
  // Finish follows the same rule as its click handler: preview page, no build running and no timer
  // pending.
  WFinish->setEnabled(Page == PagePreview && !FGenerating && !WGenerateTimer->isActive() && !WEffectTimer->isActive());
}

void TWWizardGenerateCollage::ChooseType(TWizardGenerateCollageType Type) {
  // The type selects which template folder is listed; the list is refilled before the page is
  // shown.
  FTypes = Type;
  ExecuteRefreshTemplate();
  ShowPage(PageTemplate);
}

void TWWizardGenerateCollage::NextPage() {
  // Next does nothing when disabled or busy. Each case shows the next page first, then refreshes
  // what that page shows.
  if (!WNext->isEnabled() || IsBusy()) return;
  switch (PageIndex()) {
    case PageTemplate:
      TemplateNext();
      break;
    case PageSetup:
      ShowPage(PageFiles);
      ExecuteRefreshFile();
      break;
    case PageFiles:
      // The photo list is taken when leaving the files page; preview builds use this copy, not the
      // live list.
      FFileList = WFileImages->Files();
      ShowPage(PagePreview);
      ExecuteRefreshPreview();
      break;
    default:
      break;
  }
}

void TWWizardGenerateCollage::PrevPage() {
  if (IsBusy()) return;
  switch (PageIndex()) {
    case PageTemplate:
      ShowPage(PageType);
      break;
    case PageSetup:
      // Leaving the setup or preview page stops its pending build, so no build runs into a page
      // that is no longer shown.
      WGenerateTimer->stop();
      ShowPage(PageTemplate);
      break;
    case PageFiles:
      ShowPage(PageSetup);
      // The files page has no preview, so coming back to setup schedules a fresh setup build.
      ExecuteRefreshPreview();
      break;
    case PagePreview:
      WGenerateTimer->stop();
      WEffectTimer->stop();
      ShowPage(PageFiles);
      ExecuteRefreshFile();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------------ templates

void TWWizardGenerateCollage::ExecuteRefreshTemplate() {
  // Maps the wizard type to the generator's kind; anything else falls back to the grid kind.
  TGR32_CollageType Kind = TGR32_CollageType::ctGrid;
  if (FTypes == TWizardGenerateCollageType::wgcPicture) Kind = TGR32_CollageType::ctPicture;
  if (FTypes == TWizardGenerateCollageType::wgcSpiral) Kind = TGR32_CollageType::ctSpiral;
  QStringList Folders;
  // Gathers every folder holding this kind's templates from the base, advance and root folders,
  // and lists thumbnails from each of them.
  ManagerFolder().EnumPath(Folders, CollageTemplateFolder(Kind), TManagerFolderFlag{mffBase, mffAdvance, mffRootFolder});
  WTemplateImages->Clear();
  for (const QString& Folder : Folders) WTemplateImages->FillFromFolder(Folder);
  // No template is preselected, so Next stays off until the user picks one.
  WTemplateImages->clearSelection();
  UpdateButtons();
}

void TWWizardGenerateCollage::TemplateNext() {
  const QStringList Selected = WTemplateImages->SelectedFiles();
  if (Selected.isEmpty()) return;
  if (FTypes == TWizardGenerateCollageType::wgcGrid) {
    const QFileInfo Thumb(Selected.first());
    // The grid settings lie beside the thumbnail: same folder, the thumbnail's name up to its last
    // dot, plus CollageGridFileExt.
    const QString Settings = Thumb.absolutePath() + QLatin1Char('/') + Thumb.completeBaseName() + CollageGridFileExt.toString();
    // Loading into a copy keeps FGridProp as it was when the file cannot be read. The wizard then
    // stays on the template page with a warning.
    TGR32_CollageGridGenerate Grid = FGridProp;
    if (!CollageGridLoadFromFile(Grid, Settings)) {
      ShowWarning(this, WTextTemplateBad->text());
      return;
    }
    FGridProp = Grid;
    ShowGrid();
  }
  // Other kinds load no settings and go on to setup as they are.
  ShowPage(PageSetup);
  ExecuteRefreshPreview();
}

// ------------------------------------------------------------------ grid

void TWWizardGenerateCollage::ShowGrid() {
  // The fields are filled from FGridProp under FUpdating, so none of them schedules a preview.
  // Fractions become percents: a margin of 0.05 shows as 5.
  const TFlagScope Updating(FUpdating);
  const TGR32_CollageGridGenerate& G = FGridProp;
  WCenterEnable->setChecked(G.Layer.Center.Enable);
  WCenterWidth->setValue(G.Layer.Center.Size.X * 100.0);
  WCenterHeight->setValue(G.Layer.Center.Size.Y * 100.0);
  WOffsetX->setValue(G.Layer.Offset.X * 100.0);
  WOffsetY->setValue(G.Layer.Offset.Y * 100.0);
  WMarginLeft->setValue(G.Page.Margin.Left * 100.0);
  WMarginRight->setValue(G.Page.Margin.Right * 100.0);
  WMarginTop->setValue(G.Page.Margin.Top * 100.0);
  WMarginBottom->setValue(G.Page.Margin.Bottom * 100.0);
  WCountX->setValue(G.Layer.Count.X);
  WCountY->setValue(G.Layer.Count.Y);
}

TGR32_CollageGridGenerate TWWizardGenerateCollage::FieldsGrid() const {
  // Values are clamped again and divided by 100, so a field showing 12,5 gives 0.125.
  auto Fraction = [](const QDoubleSpinBox* S) {
    return float(std::clamp(S->value(), S->minimum(), S->maximum()) / 100.0);
  };
  auto Whole = [](const QSpinBox* S) { return std::clamp(S->value(), S->minimum(), S->maximum()); };
  // Starts from FGridProp, so properties without a field keep the loaded template's values. The
  // margin rectangle is built left, top, right, bottom.
  TGR32_CollageGridGenerate G = FGridProp;
  G.Layer.Center.Enable = WCenterEnable->isChecked();
  G.Layer.Center.Size = TFloatPoint{Fraction(WCenterWidth), Fraction(WCenterHeight)};
  G.Layer.Offset = TFloatPoint{Fraction(WOffsetX), Fraction(WOffsetY)};
  G.Page.Margin = TFloatRect{Fraction(WMarginLeft), Fraction(WMarginTop), Fraction(WMarginRight), Fraction(WMarginBottom)};
  G.Layer.Count = TPoint{Whole(WCountX), Whole(WCountY)};
  return G;
}

void TWWizardGenerateCollage::ReadGrid() {
  FGridProp = FieldsGrid();
  // With the centre photo off, its size is derived from the grid by CollageGridCenterSize on the
  // setup project. The fields show that size under FUpdating, so the change is not taken as a user
  // edit.
  if (!FGridProp.Layer.Center.Enable) {
    // The default centre follows the grid; shown, but not a change of the user's.
    CollageGridCenterSize(WSetupPreview->Project(), FGridProp);
    const TFlagScope Updating(FUpdating);
    WCenterWidth->setValue(FGridProp.Layer.Center.Size.X * 100.0);
    WCenterHeight->setValue(FGridProp.Layer.Center.Size.Y * 100.0);
  }
}

int TWWizardGenerateCollage::RecommendedCount() const {
  // Zero unless a grid collage is being made on a project with an active page. Zero is also the
  // no-room signal UpdateButtons and ExecuteRefreshFile use.
  if (!FProject || !FProject->ActivePage() || FTypes != TWizardGenerateCollageType::wgcGrid) return 0;
  TGR32_CorePage& Page = *FProject->ActivePage();
  TGR32_CollageGridGenerate G = FieldsGrid();
  // The count is computed on the user's page size, not the preview's, from the current field
  // values: the number of cells CollageGridLayout places.
  const TPoint Size{Page.Width(), Page.Height()};
  if (!G.Layer.Center.Enable) CollageGridCenterSize(Size, G);
  return int(CollageGridLayout(Size, G).size());
}

// ------------------------------------------------------------------ generation

void TWWizardGenerateCollage::ExecuteRefreshPreview() {
  // Fills under FUpdating schedule nothing. A request during a build is remembered in
  // FGenerateOwed and runs once that build ends.
  if (FUpdating || FGenerating) {
    if (FGenerating) FGenerateOwed = true;
    return;
  }
  WGenerateTimer->start();
  UpdateButtons();
}

void TWWizardGenerateCollage::OnGenerateTick() {
  // Stopped explicitly as well, since this tick is also reached when it must yield to a running
  // build.
  WGenerateTimer->stop();
  if (!FProject) return;
  if (FGenerating) {
    FGenerateOwed = true;
    return;
  }
  const bool Grid = FTypes == TWizardGenerateCollageType::wgcGrid;
  // Field values are taken into FGridProp only now, when the build starts, not on each edit.
  if (Grid) ReadGrid();
  FImageCount = 0;
  {
    // FGenerating stays set for the whole build; buttons, close, cancel and further ticks see it
    // and hold off or defer.
    const TFlagScope Generating(FGenerating);
    UpdateButtons();
    if (PageIndex() == PageSetup) {
      TGR32_CoreProject& P = WSetupPreview->Project();
      P.Wait();
      const TProjectUpdateScope Update(P);
      const TRenderingOffScope Rendering(&P, WSetupPreview);
      ClearPage(P);
      // The setup preview shows only the grid cells, without photos or effect, so FImageCount here
      // counts cells.
      if (Grid) FImageCount = CollageGridBuild(P, {}, FGridProp, TGR32_CollageEffect{});
    } else if (PageIndex() == PagePreview) {
      TGR32_CoreProject& P = WPreview->Project();
      P.Wait();
      const TProgressScope Busy(Progress(), this, Msg(u"LANG_PLEASE_WAIT"), Msg(u"LANG_DO_GENERATE"));
      const TProjectUpdateScope Update(P);
      const TRenderingOffScope Rendering(&P, WPreview);
      ClearPage(P);
      // A full build applies the current effect to every photo, so a pending effect pass is
      // dropped.
      WEffectTimer->stop();  // the build gives every photo the current effect
      FEffectOwed = false;
      if (Grid)
        FImageCount = CollageGridBuild(P, FFileList, FGridProp, FEffect,
                                       [](int32_t, int32_t) { ProcessPendingMessages(); });
    }
  }
  UpdateButtons();
  // A rebuild deferred during the build wins over an effect pass; the rebuild carries the effect
  // anyway.
  if (FGenerateOwed) {
    FGenerateOwed = false;
    ExecuteRefreshPreview();
  } else if (FEffectOwed) {
    FEffectOwed = false;
    WEffectTimer->start();
    UpdateButtons();
  }
}

// ------------------------------------------------------------------ effect

void TWWizardGenerateCollage::ExecuteRefreshEffect() {
  // Mirrors FEffect into the controls under FUpdating. Colour and size controls are enabled only
  // while their effect is on.
  const TFlagScope Updating(FUpdating);
  const TGR32_CollageEffect& E = FEffect;
  SetChecked(WContureEnable, E.Conture.Enable);
  for (QWidget* W : std::initializer_list<QWidget*>{WContureColor, WContureWidth}) W->setEnabled(E.Conture.Enable);
  WContureColor->setIcon(QIcon(ColorGlyph(ToQColor(E.Conture.Color), 18)));
  // The slider shows the mean of the four sides with integer division: sides 3, 3, 4 and 4 give 14
  // / 4 = 3.
  SetSlider(WContureWidth, (E.Conture.Size.Left + E.Conture.Size.Top + E.Conture.Size.Right + E.Conture.Size.Bottom) / 4);
  SetChecked(WShadowEnable, E.Shadow.Enable);
  for (QWidget* W : std::initializer_list<QWidget*>{WShadowColor, WShadowLength, WShadowSmooth, WShadowAngle})
    W->setEnabled(E.Shadow.Enable);
  WShadowColor->setIcon(QIcon(ColorGlyph(ToQColor(E.Shadow.Color), 18)));
  SetSlider(WShadowLength, int(std::lround(E.Shadow.Length * 10)));
  SetSlider(WShadowSmooth, int(std::lround(E.Shadow.Smooth * 10)));
  SetSlider(WShadowAngle, int(std::lround(E.Shadow.Angle)));
}

void TWWizardGenerateCollage::EffectChanged() {
  // Ignored while the controls are being filled. Otherwise the controls are refreshed for the new
  // enable state and colour icon, then the effect pass is scheduled, or deferred while a build
  // runs.
  if (FUpdating) return;
  ExecuteRefreshEffect();
  if (FGenerating) {
    FEffectOwed = true;
    return;
  }
  WEffectTimer->start();
  UpdateButtons();
}

void TWWizardGenerateCollage::ChooseEffectColor(bool Shadow) {
  if (IsBusy()) return;
  // Color refers into FEffect, so the chosen colour lands in the shadow or the contour directly.
  // Cancelling the chooser leaves both as they were.
  TColor32& Color = Shadow ? FEffect.Shadow.Color : FEffect.Conture.Color;
  const std::optional<QColor> Chosen = ChooseColor(this, ToQColor(Color));
  if (!Chosen) return;
  Color = ToColor32(*Chosen);
  EffectChanged();
}

// Applies the effect to the photos already on the preview page without rebuilding them, which is
// why effect changes use their own timer.
void TWWizardGenerateCollage::OnEffectTick() {
  WEffectTimer->stop();
  if (!FProject) return;
  if (FGenerating) {
    FEffectOwed = true;
    return;
  }
  {
    const TFlagScope Generating(FGenerating);
    UpdateButtons();
    TGR32_CoreProject& P = WPreview->Project();
    P.Wait();
    const TProgressScope Busy(Progress(), this, Msg(u"LANG_PLEASE_WAIT"), Msg(u"LANG_DO_GENERATE"));
    const TProjectUpdateScope Update(P);
    const TRenderingOffScope Rendering(&P, WPreview);
    CollageEffectApply(P, FEffect);
  }
  UpdateButtons();
  // A rebuild requested while the effect pass ran is started now.
  if (FGenerateOwed) {
    FGenerateOwed = false;
    ExecuteRefreshPreview();
  }
}

void TWWizardGenerateCollage::OnShuffle() {
  // Reorders the photos of the final preview with a random seed. FGenerating is set meanwhile, so
  // Finish and closing wait for it.
  if (FGenerating || IsBusy()) return;
  TGR32_CoreProject& P = WPreview->Project();
  const TFlagScope Generating(FGenerating);
  const TProjectUpdateScope Update(P);
  const TRenderingOffScope Rendering(&P, WPreview);
  CollageShuffle(P, QRandomGenerator::global()->generate());
}

// ------------------------------------------------------------------ template saving

bool TWWizardGenerateCollage::WriteThumbnail(const QImage& Image, const QString& FileName) {
  // Saved as JPEG at quality 90; false when the file cannot be written.
  return Image.save(FileName, "JPG", 90);
}

void TWWizardGenerateCollage::OnSaveTemplate() {
  if (FGenerating || IsBusy()) return;
  // Templates are saved to the first advance folder, or the default advance folder when none is
  // set. The name is UniqueTimeName under the kind's template folder.
  QString Root = ManagerFolder().AdvanceFolder().isEmpty() ? TManagerFolder::DefaultAdvanceFolder()
                                                           : ManagerFolder().AdvanceFolder().first();
  TGR32_CollageType Kind = TGR32_CollageType::ctGrid;
  if (FTypes == TWizardGenerateCollageType::wgcPicture) Kind = TGR32_CollageType::ctPicture;
  if (FTypes == TWizardGenerateCollageType::wgcSpiral) Kind = TGR32_CollageType::ctSpiral;
  const QString Folder = FolderNormalize(Root) + CollageTemplateFolder(Kind) + QLatin1Char('/');
  const QString Name = Folder + UniqueTimeName();
  bool Saved = false;
  {
    const TProgressScope Busy(Progress(), this, Msg(u"LANG_TEMPLATE_SAVE"), Name);
    TBitmap32 Thumb;
    // The thumbnail is taken from the final preview page, so it shows the collage with photos and
    // effect.
    WPreview->Project().ActivePage()->GetThumbnail(Thumb, TPoint{TemplateThumbSize, TemplateThumbSize});
    const QImage Image = ConstBitmapImage(Thumb).convertToFormat(QImage::Format_RGB32);
    const QString Settings = Name + CollageGridFileExt.toString();
    // Only kinds with an arrangement are saved. The folder is created first, then the current grid
    // settings are written, then the thumbnail beside them.
    if (CollageTypeHasArrangement(Kind) && QDir().mkpath(Folder) && CollageGridSaveToFile(FGridProp, Settings)) {
      Saved = WriteThumbnail(Image, Name + CollageGridThumbExt.toString());
      // No settings file without its thumbnail: the template list would not show it.
      if (!Saved) QFile::remove(Settings);
    }
  }
  // Any failed step, including an unsupported kind, ends with the one warning.
  if (!Saved) {
    ShowWarning(this, Msg(u"LANG_TEMPLATE_SAVE_BAD"), Msg(u"LANG_WARNING"));
    return;
  }
  // The template list is refilled so the new template appears at once.
  ExecuteRefreshTemplate();
}

// ------------------------------------------------------------------ photos

void TWWizardGenerateCollage::ExecuteRefreshFile() {
  const int N = WFileImages->Count();
  const int C = RecommendedCount();
  QString Text;
  // Compares the photo count N with the grid's cell count C: with C = 16 and N = 10 the "less"
  // message shows 6. A non-grid type gives C = 0, so any photo counts as more.
  if (N < C) Text = Msg(u"LANG_WIZARD_ADDED_LESS").replace(QStringLiteral("$Count$"), QString::number(C - N));
  else if (N > C) Text = Msg(u"LANG_WIZARD_ADDED_MORE").replace(QStringLiteral("$Count$"), QString::number(N - C));
  else Text = Msg(u"LANG_WIZARD_ADDED_EQUAL");
  WFileStatus->setText(Text);
  // Replace, Delete and Remove need a selected photo; Clear needs at least one photo.
  const bool Selected = SelectedPhoto() >= 0;
  WFilePopupReplace->setEnabled(Selected);
  WFilePopupDelete->setEnabled(Selected);
  WRemovePhoto->setEnabled(Selected);
  WClearPhotos->setEnabled(N > 0);
  UpdateButtons();
}

int TWWizardGenerateCollage::SelectedPhoto() const {
  const QModelIndexList Rows = WFileImages->selectionModel()->selectedIndexes();
  // The first selected row, or -1 when nothing is selected.
  return Rows.isEmpty() ? -1 : Rows.first().row();
}

void TWWizardGenerateCollage::SetPhotos(const QStringList& Files, int Current) {
  WFileImages->Clear();
  WFileImages->AddFiles(Files);
  // An index outside the new list, such as -1, leaves nothing selected.
  if (Current >= 0 && Current < Files.size()) WFileImages->setCurrentIndex(WFileImages->model()->index(Current, 0));
  else WFileImages->clearSelection();
  ExecuteRefreshFile();
}

void TWWizardGenerateCollage::AddPhotos(const QStringList& Files) {
  // Appends to the current list and refreshes the status and buttons.
  WFileImages->AddFiles(Files);
  ExecuteRefreshFile();
}

namespace {

QFileDialog::Options DialogOptions() {
  // Qt's own widget dialogs are used when UseWidgetDialogs asks for them, the native ones
  // otherwise.
  return UseWidgetDialogs() ? QFileDialog::DontUseNativeDialog : QFileDialog::Options{};
}

QString ImageFilter() {
  // A second filter lets any file be chosen.
  return QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp);;* (*)");
}

}  // namespace

void TWWizardGenerateCollage::OnAddPhotos() {
  // A cancelled dialog returns an empty list and changes nothing.
  if (IsBusy()) return;
  const QStringList Files = QFileDialog::getOpenFileNames(this, WAddPhoto->text(), QString(), ImageFilter(), nullptr,
                                                          DialogOptions());
  if (!Files.isEmpty()) AddPhotos(Files);
}

void TWWizardGenerateCollage::OnAddFolder() {
  if (IsBusy()) return;
  const QString Folder = QFileDialog::getExistingDirectory(this, WAddFolder->text(), QString(),
                                                           DialogOptions() | QFileDialog::ShowDirsOnly);
  // A cancelled folder dialog returns an empty path and changes nothing.
  if (!Folder.isEmpty()) AddFolder(Folder);
}

void TWWizardGenerateCollage::AddFolder(const QString& Folder) {
  // Only what the engine reads: anything else would become a missing file on the page.
  WFileImages->FillFromFolder(Folder);
  ExecuteRefreshFile();
}

void TWWizardGenerateCollage::OnRemovePhoto() {
  // The list is rebuilt without that row, and afterwards no photo is selected.
  const int Row = SelectedPhoto();
  if (Row < 0) return;
  QStringList Files = WFileImages->Files();
  Files.removeAt(Row);
  SetPhotos(Files, -1);
}

void TWWizardGenerateCollage::OnReplacePhoto() {
  const int Row = SelectedPhoto();
  if (Row < 0 || IsBusy()) return;
  // The file dialog opens in the folder of the photo being replaced. The new file takes the same
  // row and is selected again.
  const QString File = QFileDialog::getOpenFileName(this, WFilePopupReplace->text(), QFileInfo(WFileImages->FileAt(Row)).path(),
                                                    ImageFilter(), nullptr, DialogOptions());
  if (File.isEmpty()) return;
  QStringList Files = WFileImages->Files();
  Files[Row] = File;
  SetPhotos(Files, Row);
}

}  // namespace mozaro::app
