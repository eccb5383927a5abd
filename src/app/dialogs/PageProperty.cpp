// The page property dialog: the page's contour and frame, applied live.
#include "app/dialogs/PageProperty.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "app/dialogs/FrameDeletion.h"
#include "app/dialogs/JpegProperty.h"
#include "app/dialogs/PageFormatGrid.h"
#include "app/toolkit/ColorChoice.h"
#include "app/toolkit/DelayedApply.h"
#include "app/toolkit/DialogHistoryRun.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ThumbnailView.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

// Frame subfolders searched under the data folders; the second group button selects the full-page
// frames.
const QString FragmentsFolder = QStringLiteral("FramePages/Fragments");
const QString FullFolder = QStringLiteral("FramePages/Full");
// The width sliders run from 0 to 16, with a tick and a page step every 2.
constexpr int SliderMax = 16;
constexpr int SliderTicks = 2;

// The colour's alpha is dropped for display.
QColor ToQColor(TColor32 C) { return QColor(RedComponent(C), GreenComponent(C), BlueComponent(C)); }

// Only the RGB channels are passed on, so any alpha chosen in the dialog is discarded.
TColor32 OpaqueColor32(const QColor& C) { return Color32(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue())); }

QSlider* WidthSlider(QWidget* Parent, const char* Name) {
  auto* S = Named(new QSlider(Qt::Horizontal, Parent), Name);
  S->setRange(0, SliderMax);
  S->setTickInterval(SliderTicks);
  S->setTickPosition(QSlider::TicksBelow);
  S->setPageStep(SliderTicks);
  return S;
}

/// Whether every image the frame names is there to be read.
bool FrameImagesThere(const TGR32_FrameBitmap& Frame) {
  // A frame without a main image counts as unusable. The masks are optional, but each one named
  // must exist as a file.
  if (Frame.Frame().Name().isEmpty()) return false;
  for (const TGR32_Bitmap* B : {&Frame.Frame(), &Frame.MaskA(), &Frame.MaskB()})
    if (!B->Name().isEmpty() && !QFileInfo(B->Name()).isFile()) return false;
  return true;
}

}  // namespace

TWPageProperty::TWPageProperty(QWidget* Parent) : QDialog(Parent), FDelayed(new TDelayedApply(this)) {
  setObjectName(QStringLiteral("WPageProperty"));
  setWindowTitle(QStringLiteral("Свойства страницы"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);

  // Texts of the messages and spoken names, loaded with the window's own.
  const auto AddText = [this](const char* Name, const QString& Value) {
    auto* A = new QAction(Value, this);
    A->setObjectName(QString::fromLatin1(Name));
  };
  AddText("WTextFrameBad", QStringLiteral("Не удалось прочитать рамку"));
  AddText("WTextDeleteBad", QStringLiteral("Не удалось удалить файлы"));
  AddText("WTextContureWidth", QStringLiteral("Ширина контура"));
  AddText("WTextFrameWidth", QStringLiteral("Ширина рамки"));
  AddText("WTextFrames", QStringLiteral("Рамки"));

  // ---- contour
  auto* ContureBox = Named(new QGroupBox(this), "WContureGroup");
  WContureEnable = Named(new QCheckBox(QStringLiteral("Контур"), ContureBox), "WContureEnable");
  WContureColorValue = Named(new QPushButton(QStringLiteral("Выбрать цвет контура"), ContureBox), "WContureColorValue");
  WContureColorValue->setIconSize(QSize(18, 18));
  // Without autoDefault, the colour button does not become the default button when it has focus.
  WContureColorValue->setAutoDefault(false);
  WContureLength = Named(new QLabel(QStringLiteral("Ширина"), ContureBox), "WContureLength");
  WContureLengthValue = WidthSlider(ContureBox, "WContureLengthValue");
  WContureLength->setBuddy(WContureLengthValue);
  {
    auto* Head = new QHBoxLayout;
    Head->addWidget(WContureEnable);
    Head->addStretch(1);
    Head->addWidget(WContureColorValue);
    auto* L = new QGridLayout(ContureBox);
    L->addLayout(Head, 0, 0, 1, 2);
    L->addWidget(WContureLength, 1, 0);
    L->addWidget(WContureLengthValue, 1, 1);
    L->setColumnStretch(1, 1);
  }

  // ---- frame
  auto* FrameBox = Named(new QGroupBox(this), "WFrameGroup");
  WFrameEnable = Named(new QCheckBox(QStringLiteral("Использовать рамку"), FrameBox), "WFrameEnable");
  WFrameSize = Named(new QLabel(QStringLiteral("Ширина"), FrameBox), "WFrameSize");
  WFrameSizeValue = WidthSlider(FrameBox, "WFrameSizeValue");
  WFrameSize->setBuddy(WFrameSizeValue);
  WFrameSeparator = Named(new QFrame(FrameBox), "WFrameSeparator");
  WFrameSeparator->setFrameShape(QFrame::HLine);
  WFrameSeparator->setFrameShadow(QFrame::Sunken);
  WFrameGroup1 = Named(new QPushButton(QStringLiteral("Классические"), FrameBox), "WFrameGroup1");
  WFrameGroup2 = Named(new QPushButton(QStringLiteral("Лёгкие"), FrameBox), "WFrameGroup2");
  // The group is exclusive, so exactly one button is checked; the first one, the fragments folder,
  // starts checked.
  FGroups = new QButtonGroup(this);
  for (QPushButton* B : {WFrameGroup1, WFrameGroup2}) {
    B->setCheckable(true);
    B->setAutoDefault(false);
    FGroups->addButton(B);
  }
  FGroups->setExclusive(true);
  WFrameGroup1->setChecked(true);
  WFrameThumb = Named(new ThumbnailView(FrameBox), "WFrameThumb");
  WFrameThumb->SetCaption(TThumbnailCaption::tcNone);
  WFrameThumb->SetMultiSelect(false);
  WFrameThumb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  WFrameThumb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  WFrameThumb->setDragEnabled(false);
  WFrameThumb->SetWallpaper(SkinBackgroundFile());
  // The viewport's filter sees mouse presses on the thumbnails (see eventFilter).
  WFrameThumb->viewport()->installEventFilter(this);
  WFrameThumb->setContextMenuPolicy(Qt::CustomContextMenu);
  WFramePopup = Named(new QMenu(this), "WFramePopup");
  WFrameRefreshPopup = Named(new QAction(QStringLiteral("Обновить"), WFramePopup), "WFrameRefreshPopup");
  WFrameDropPopup = Named(new QAction(QStringLiteral("Удалить"), WFramePopup), "WFrameDropPopup");
  WFramePopup->addAction(WFrameRefreshPopup);
  WFramePopup->addAction(WFrameDropPopup);
  {
    auto* Top = new QGridLayout;
    Top->addWidget(WFrameEnable, 0, 0, 1, 2);
    Top->addWidget(WFrameSize, 1, 0);
    Top->addWidget(WFrameSizeValue, 1, 1);
    Top->setColumnStretch(1, 1);
    auto* Groups = new QHBoxLayout;
    Groups->addWidget(WFrameGroup1, 1);
    Groups->addWidget(WFrameGroup2, 1);
    auto* L = new QVBoxLayout(FrameBox);
    L->addLayout(Top);
    L->addWidget(WFrameSeparator);
    L->addLayout(Groups);
    L->addWidget(WFrameThumb, 1);
  }

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(ContureBox);
  Layout->addWidget(FrameBox, 1);
  Layout->addWidget(Buttons);

  // ---- events: each control's value goes through the pause; group buttons and the menu act at once
  connect(WContureEnable, &QCheckBox::toggled, this, [this](bool On) {
    // Each lambda captures the value from the moment of the signal, so a later apply uses that
    // value and does not read the control again.
    FDelayed->Change(WContureEnable, [this, On] { ApplyToPage([this, On] { FPage->SetContureEnable(On); }); });
  });
  connect(WContureColorValue, &QPushButton::clicked, this, [this] { OnContureColor(); });
  connect(WContureLengthValue, &QSlider::valueChanged, this, [this](int Value) {
    FDelayed->Change(WContureLengthValue, [this, Value] {
      // One slider value becomes all four sides of the contour.
      ApplyToPage([this, Value] { FPage->SetContureSize(TRect{Value, Value, Value, Value}); });
    });
  });
  connect(WFrameEnable, &QCheckBox::toggled, this, [this](bool On) {
    FDelayed->Change(WFrameEnable, [this, On] { ApplyToPage([this, On] { FPage->Frame().SetEnable(On); }); });
  });
  connect(WFrameSizeValue, &QSlider::valueChanged, this, [this](int Value) {
    FDelayed->Change(WFrameSizeValue,
                     [this, Value] { ApplyToPage([this, Value] { FPage->Frame().SetSize(float(Value)); }); });
  });
  // Switching the group reloads the thumbnails from the other folder and updates the controls.
  connect(FGroups, &QButtonGroup::buttonClicked, this, [this] {
    RefreshFrames();
    RefreshControls();
  });
  connect(WFrameThumb, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { WFramePopup->popup(WFrameThumb->viewport()->mapToGlobal(At)); });
  connect(WFrameRefreshPopup, &QAction::triggered, this, [this] { RefreshFrames(); });
  connect(WFrameDropPopup, &QAction::triggered, this, [this] { DropFrame(); });
  // Whether "Удалить" is enabled follows the thumbnail selection.
  connect(WFrameThumb->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateDropEnabled(); });

  LoadWindowTexts(this);
  NameControls();
  // Both width sliders start at the same place.
  const int LabelWidth = std::max(WContureLength->sizeHint().width(), WFrameSize->sizeHint().width());
  WContureLength->setMinimumWidth(LabelWidth);
  WFrameSize->setMinimumWidth(LabelWidth);
  // The window has a fixed size and cannot be resized.
  setFixedSize(434, 557);
  // Filled while FPage is null, so the page controls start disabled.
  RefreshFrames();
  RefreshControls();
}

TWPageProperty::~TWPageProperty() = default;

QString TWPageProperty::Text(const char* Name) const {
  // Only direct children are searched. A missing action yields the name itself as the text.
  const auto* A = findChild<QAction*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly);
  return A ? A->text() : QString::fromLatin1(Name);
}

void TWPageProperty::NameControls() {
  // Both sliders are labelled "Ширина"; the spoken names say whose width it is.
  WContureLengthValue->setAccessibleName(Text("WTextContureWidth"));
  WFrameSizeValue->setAccessibleName(Text("WTextFrameWidth"));
  WFrameThumb->setAccessibleName(Text("WTextFrames"));
  WFramePopup->setAccessibleName(Text("WTextFrames"));
}

void TWPageProperty::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Only a show started by the program centres the dialog; a show from the window system, such as
  // a restore, keeps its place.
  if (!Event->spontaneous()) CenterOverMainWindow(this);
}

// ------------------------------------------------------------------ run

bool TWPageProperty::ExecuteShow(TGR32_CorePage* Page) {
  // A null page returns false without showing anything.
  if (!Page) return false;
  FPage = Page;
  // The TReset destructor runs on every return path. It discards pending delayed changes, drops
  // the page pointer and greys the controls, so the dialog holds no page between runs.
  struct TReset {
    TWPageProperty* Self;
    ~TReset() {
      Self->FDelayed->Discard();
      Self->FPage = nullptr;
      Self->RefreshControls();
    }
  } Reset{this};
  RefreshControls();
  UpdateDropEnabled();
  // With a project, the run and its history are left to ExecDialogInHistory, which is also given
  // FDelayed.
  if (TGR32_CoreProject* Project = Page->Project()) return ExecDialogInHistory(*this, *Project, FDelayed);
  // A page outside a project has no history to take back: OK keeps what was applied.
  const bool Accepted = exec() == QDialog::Accepted;
  // Flush applies any change still waiting in the pause before returning.
  if (Accepted) FDelayed->Flush();
  return Accepted;
}

// ------------------------------------------------------------------ controls

void TWPageProperty::RefreshControls() {
  // The blockers keep the setters below from firing the toggled and valueChanged handlers, which
  // would otherwise queue the page's own values back to the page.
  const QSignalBlocker B1(WContureEnable), B2(WContureLengthValue), B3(WFrameEnable), B4(WFrameSizeValue);
  const bool HasPage = FPage != nullptr;
  const bool Conture = HasPage && FPage->ContureEnable();
  WContureEnable->setEnabled(HasPage);
  WContureEnable->setChecked(Conture);
  WContureColorValue->setEnabled(Conture);
  WContureLength->setEnabled(Conture);
  WContureLengthValue->setEnabled(Conture);
  WContureColorValue->setIcon(ColorGlyph(HasPage ? ToQColor(FPage->ContureColor()) : QColor(Qt::white)));
  if (HasPage) {
    const TRect S = FPage->ContureSize();
    // The slider shows the mean of the four sides, using integer division: 2,2,4,4 gives 3 and
    // 1,1,1,2 gives 1.
    WContureLengthValue->setValue((S.Left + S.Top + S.Right + S.Bottom) / 4);
  }

  const bool Frame = HasPage && FPage->Frame().Enable();
  WFrameEnable->setEnabled(HasPage);
  WFrameEnable->setChecked(Frame);
  // The width slider is enabled only for frames of type fbtExt.
  const bool Edge = Frame && FPage->Frame().Types() == TGR32_FrameBitmapType::fbtExt;
  WFrameSize->setEnabled(Edge);
  WFrameSizeValue->setEnabled(Edge);
  if (HasPage) WFrameSizeValue->setValue(int(std::lround(FPage->Frame().Size())));
  for (QWidget* W : std::initializer_list<QWidget*>{WFrameSeparator, WFrameGroup1, WFrameGroup2, WFrameThumb})
    W->setEnabled(Frame);
  UpdateDropEnabled();
}

void TWPageProperty::UpdateDropEnabled() {
  const QStringList Selected = WFrameThumb->SelectedFiles();
  // The menu item is enabled only for a page that has a project and a selected frame outside the
  // base folders.
  WFrameDropPopup->setEnabled(FPage && FPage->Project() && !Selected.isEmpty() &&
                              !ManagerFolder().CheckPath(Selected.first(), TManagerFolderFlag{mffBase}));
}

void TWPageProperty::ApplyToPage(const std::function<void()>& Apply) {
  if (!FPage) return;
  // Changing is called before the edit, and TChanged's destructor calls Changed on every way out
  // of this method, after RefreshControls has run.
  FPage->Changing();
  struct TChanged {
    TGR32_CorePage* Page;
    ~TChanged() { Page->Changed(); }
  } Changed{FPage};
  Apply();
  RefreshControls();
}

void TWPageProperty::OnContureColor() {
  if (!FPage) return;
  const std::optional<QColor> Chosen = ChooseColor(this, ToQColor(FPage->ContureColor()));
  // An empty optional means the colour choice was cancelled.
  if (!Chosen) return;
  const TColor32 Value = OpaqueColor32(*Chosen);
  // The button's glyph changes at once, while the page gets the colour through the pause.
  WContureColorValue->setIcon(ColorGlyph(*Chosen));
  FDelayed->Change(WContureColorValue,
                   [this, Value] { ApplyToPage([this, Value] { FPage->SetContureColor(Value); }); });
}

// ------------------------------------------------------------------ frames

QString TWPageProperty::FrameFolder() const { return WFrameGroup2->isChecked() ? FullFolder : FragmentsFolder; }

void TWPageProperty::RefreshFrames() {
  QStringList Folders;
  ManagerFolder().EnumPath(Folders, FrameFolder(), TManagerFolderFlag{mffBase, mffAdvance, mffRootFolder});
  QStringList Previews;
  for (const QString& Folder : Folders) {
    const QString Path = FolderNormalize(Folder);
    // Only a ".jpg" whose frame file exists beside it is listed. Example: "Gold.jpg" appears only
    // if "Gold.son" is there.
    for (const QString& Name : GetFiles(Path))
      if (Name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) && ExistFile(FrameFileOf(Path + Name)))
        Previews.append(Path + Name);
  }
  WFrameThumb->Clear();
  WFrameThumb->AddFiles(Previews);
  // Nothing is selected after a refresh, so "Удалить" stays disabled until a frame is picked.
  WFrameThumb->clearSelection();
  WFrameThumb->setCurrentIndex({});
  UpdateDropEnabled();
}

bool TWPageProperty::eventFilter(QObject* Watched, QEvent* Event) {
  // The filter only watches: it passes the event on, so the view still handles selection itself.
  if (Watched == WFrameThumb->viewport() && Event->type() == QEvent::MouseButtonPress) {
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    const QModelIndex Index = WFrameThumb->indexAt(Mouse->position().toPoint());
    if (!Index.isValid()) {
      // A press beside every thumbnail leaves none chosen.
      WFrameThumb->clearSelection();
      WFrameThumb->setCurrentIndex({});
    } else if (Mouse->button() == Qt::LeftButton) {
      // A left press applies the frame at once. A right press only lets the view select it for the
      // context menu.
      ChooseFrame(WFrameThumb->FileAt(Index.row()));
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TWPageProperty::ChooseFrame(const QString& Preview) {
  if (!FPage || Preview.isEmpty()) return;
  const QString Son = FrameFileOf(Preview);
  // The loaded frame is shared, so the stored lambda can keep it after this method returns.
  auto Chosen = std::make_shared<TGR32_FrameBitmap>();
  // Pending changes are applied before the modal warning rather than kept waiting through it.
  if (!Chosen->LoadSon(Son) || !FrameImagesThere(*Chosen)) {
    FDelayed->Flush();
    ShowWarning(this, QStringLiteral("%1\n%2").arg(Text("WTextFrameBad"), QDir::toNativeSeparators(Son)));
    return;
  }
  FDelayed->Change(WFrameThumb, [this, Chosen] {
    ApplyToPage([this, Chosen] {
      TGR32_FrameBitmap& Frame = FPage->Frame();
      // Assign takes over the chosen frame. The page's previous width is then restored and the
      // frame is enabled.
      const float Width = Frame.Size();
      Frame.Assign(*Chosen);
      Frame.SetEnable(true);
      Frame.SetSize(Width);
    });
  });
}

void TWPageProperty::DropFrame() {
  const QStringList Selected = WFrameThumb->SelectedFiles();
  if (!FPage || !FPage->Project() || Selected.isEmpty()) return;
  // A frame chosen a moment ago joins the page first, so that it counts as in use.
  FDelayed->Flush();
  QStringList Left;
  // Only the first selected frame is deleted.
  const TFrameDeletion Result = DeleteFrame(this, Selected.first(), *FPage->Project(), &Left);
  if (Result == TFrameDeletion::fdFailed) {
    QStringList Shown;
    for (const QString& F : Left) Shown.append(QDir::toNativeSeparators(F));
    ShowWarning(this, QStringLiteral("%1\n%2").arg(Text("WTextDeleteBad"), Shown.join(QLatin1Char('\n'))));
  }
  // The list is reloaded only when files may have gone. When the deletion was declined, refused as
  // in use or not allowed, nothing is reloaded.
  if (Result == TFrameDeletion::fdDeleted || Result == TFrameDeletion::fdFailed) RefreshFrames();
}

}  // namespace mozaro::app
