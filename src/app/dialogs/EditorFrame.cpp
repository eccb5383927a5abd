// The frame editor: makes a new frame file in a given folder.
#include "app/dialogs/EditorFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/JpegProperty.h"
#include "app/dialogs/PageFormatGrid.h"
#include "app/toolkit/EnterInFields.h"
#include "app/toolkit/Global.h"
#include "app/toolkit/Hint.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/NumberText.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ProjectView.h"
#include "components/QvoUtils.h"
#include "components/TGR32_FrameBitmap.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_ImageLayer.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

// Width and height of the page in pixels; Save also writes a preview square of this size.
constexpr int PageSide = 256;
// A picture from the base folder, used as the invisible region layer's image and as the picture
// name at save time.
constexpr QStringView EmptyImageName = u"Image/Empty.jpg";

// Runs Name through ManagerFolder's PathCollapse with only the base-folder flag.
QString BaseFile(QStringView Name) {
  return ManagerFolder().PathCollapse(Name.toString(), TManagerFolderFlag{mffBase});
}

/// A region field: 0 … 1 in steps of 0.001 with four decimals, at most 8 characters, the decimal
/// comma shown and "," or "." accepted.
class TRegionSpin : public QDoubleSpinBox {
 public:
  // With keyboard tracking off, valueChanged fires only on Enter, a step or focus loss, so a
  // half-typed value such as "0," never reaches OnRectFieldChanged.
  explicit TRegionSpin(QWidget* Parent) : QDoubleSpinBox(Parent) {
    setDecimals(4);
    setRange(0, 1);
    setSingleStep(0.001);
    setKeyboardTracking(false);
    lineEdit()->setMaxLength(8);
  }
  QString textFromValue(double Value) const override { return FormatNumber(Value, decimals()); }
  // Text that does not parse keeps the field's current value instead of becoming 0.
  double valueFromText(const QString& Text) const override { return ParseNumber(Text).value_or(value()); }
  // For example, "0,25" is Acceptable, "1,5" is Intermediate (out of range but still editable),
  // "0,2a" is Invalid for its letter, and an empty field is Intermediate so it can be cleared
  // while typing.
  QValidator::State validate(QString& Text, int&) const override {
    const QString T = Text.trimmed();
    if (T.isEmpty()) return QValidator::Intermediate;
    if (T.size() > 8) return QValidator::Invalid;
    for (const QChar C : T)
      if (!C.isDigit() && C != u',' && C != u'.') return QValidator::Invalid;
    const auto V = ParseNumber(T);
    if (!V) return QValidator::Intermediate;
    return *V >= minimum() && *V <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
};

// Index order 0 left, 1 top, 2 right, any other value bottom; this matches the order of the
// WRectFull fields.
float Side(TFloatRect R, int Index) {
  switch (Index) {
    case 0:
      return R.Left;
    case 1:
      return R.Top;
    case 2:
      return R.Right;
    default:
      return R.Bottom;
  }
}

void SetSide(TFloatRect& R, int Index, float Value) {
  switch (Index) {
    case 0:
      R.Left = Value;
      break;
    case 1:
      R.Top = Value;
      break;
    case 2:
      R.Right = Value;
      break;
    default:
      R.Bottom = Value;
      break;
  }
}

// The tolerance lets a region that went through pixels and back count as unchanged, so typed
// digits such as 0.1234 are not replaced by a rounded copy.
bool NearlySame(TFloatRect A, TFloatRect B) {
  constexpr float Eps = 1e-5f;
  return std::fabs(A.Left - B.Left) < Eps && std::fabs(A.Top - B.Top) < Eps && std::fabs(A.Right - B.Right) < Eps &&
         std::fabs(A.Bottom - B.Bottom) < Eps;
}

// The first entry is the filter the file dialog starts with.
QString ImageFilter() {
  return QStringLiteral(
      "Common Graphic Files (*.jpg *.jpeg *.jpe *.jif *.png *.bmp *.dib *.gif *.tif *.tiff *.webp);;"
      "All Files (*)");
}

}  // namespace

// ------------------------------------------------------------------ construction

TWEditorFrame::TWEditorFrame(QWidget* Parent, TApplyMarkers ApplyMarkers) : QDialog(Parent) {
  setObjectName(QStringLiteral("WEditorFrame"));
  setWindowTitle(QStringLiteral("Редактор рамок"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setMinimumSize(800, 600);

  // Texts the window shows in hints and messages.
  const auto AddText = [this](const char* Name, const QString& Caption) {
    // These actions go into no menu; they only hold texts that LoadWindowTexts can replace and
    // Text() finds by object name.
    auto* A = new QAction(Caption, this);
    A->setObjectName(QString::fromLatin1(Name));
  };
  AddText("WTextNeedFrame", QStringLiteral("Выберите изображение рамки."));
  AddText("WTextNeedMask",
          QStringLiteral("Полной рамке нужна маска: выберите маску или изображение рамки с прозрачностью."));
  AddText("WTextNeedSize", QStringLiteral("Задайте ширину рамки больше нуля."));
  AddText("WTextAlphaMask", QStringLiteral("Рамка хранится в JPEG без прозрачности и показана такой, какой будет "
                                           "сохранена. Прозрачные места изображения вырезает внутренняя маска."));
  AddText("WTextAlphaLost", QStringLiteral("Рамка хранится в JPEG без прозрачности и показана такой, какой будет "
                                           "сохранена: прозрачность изображения не сохранится."));
  AddText("WTextCrossed", QStringLiteral("Левая граница окна должна быть левее правой, а верхняя — выше нижней."));
  AddText("WTextWriteBad", QStringLiteral("Не удалось сохранить рамку в папку"));
  AddText("WTextReadBad", QStringLiteral("Не удалось прочитать изображение"));
  AddText("WTextClearHint", QStringLiteral("Убрать маску"));

  WFrameProject = Named(new ProjectView(this), "WFrameProject");
  WFrameProject->setMinimumSize(300, 300);

  // ---- settings panel
  auto* Panel = Named(new QWidget(this), "WSettingsPanel");
  Panel->setFixedWidth(340);
  auto* PanelLayout = new QVBoxLayout(Panel);
  PanelLayout->setContentsMargins(0, 0, 0, 0);

  auto* TypesRow = new QHBoxLayout;
  auto* TypesLabel = Named(new QLabel(QStringLiteral("Тип"), Panel), "WTypesLabel");
  WTypesValue = Named(new QComboBox(Panel), "WTypesValue");
  WTypesValue->addItems({QStringLiteral("Полная"), QStringLiteral("Фрагментная")});
  TypesLabel->setBuddy(WTypesValue);
  TypesRow->addWidget(TypesLabel);
  TypesRow->addWidget(WTypesValue, 1);
  PanelLayout->addLayout(TypesRow);

  // Edge panel.
  WPanelExt = Named(new QWidget(Panel), "WPanelExt");
  {
    auto* G = new QGridLayout(WPanelExt);
    G->setContentsMargins(0, 0, 0, 0);
    auto* FrameLabel = Named(new QLabel(QStringLiteral("Рамка"), WPanelExt), "WFrameExtLabel");
    WFrameExtValue = Named(new QPushButton(QStringLiteral("Обзор"), WPanelExt), "WFrameExtValue");
    auto* SizeLabel = Named(new QLabel(QStringLiteral("Ширина"), WPanelExt), "WFrameExtSizeLabel");
    WFrameExtSizeValue = Named(new QSlider(Qt::Horizontal, WPanelExt), "WFrameExtSizeValue");
    // Frame width in whole steps of 0 to 25, with a tick every 5; OnSizeChanged hands the value to
    // the frame as a float.
    WFrameExtSizeValue->setRange(0, 25);
    WFrameExtSizeValue->setTickInterval(5);
    WFrameExtSizeValue->setTickPosition(QSlider::TicksBelow);
    FrameLabel->setBuddy(WFrameExtValue);
    SizeLabel->setBuddy(WFrameExtSizeValue);
    G->addWidget(FrameLabel, 0, 0);
    G->addWidget(WFrameExtValue, 0, 1);
    G->addWidget(SizeLabel, 1, 0);
    G->addWidget(WFrameExtSizeValue, 1, 1);
  }
  PanelLayout->addWidget(WPanelExt);

  // Full panel.
  WPanelFull = Named(new QWidget(Panel), "WPanelFull");
  {
    auto* V = new QVBoxLayout(WPanelFull);
    V->setContentsMargins(0, 0, 0, 0);
    auto* FrameRow = new QHBoxLayout;
    auto* FrameLabel = Named(new QLabel(QStringLiteral("Рамка"), WPanelFull), "WFrameFullLabel");
    WFrameFullValue = Named(new QPushButton(QStringLiteral("Обзор"), WPanelFull), "WFrameFullValue");
    FrameLabel->setBuddy(WFrameFullValue);
    FrameRow->addWidget(FrameLabel);
    FrameRow->addWidget(WFrameFullValue, 1);
    V->addLayout(FrameRow);

    // Builds one mask group (Browse, a narrow clear button "X" and the extract-alpha box) and
    // returns the three controls through the reference parameters.
    const auto MaskGroup = [this](const char* Group, const QString& Title, const char* Value, const char* Clear,
                                  const char* Extract, QPushButton*& ValueButton, QPushButton*& ClearButton,
                                  QCheckBox*& ExtractBox) {
      auto* Box = Named(new QGroupBox(Title, WPanelFull), Group);
      auto* G = new QGridLayout(Box);
      ValueButton = Named(new QPushButton(QStringLiteral("Обзор"), Box), Value);
      ClearButton = Named(new QPushButton(QStringLiteral("X"), Box), Clear);
      ClearButton->setFixedWidth(32);
      ExtractBox = Named(new QCheckBox(QStringLiteral("Использовать прозрачность у изображения"), Box), Extract);
      G->addWidget(ValueButton, 0, 0);
      G->addWidget(ClearButton, 0, 1);
      G->addWidget(ExtractBox, 1, 0, 1, 2);
      return Box;
    };
    WMaskAGroup = MaskGroup("WMaskAGroup", QStringLiteral("Маска внутреняя"), "WMaskAFullValue", "WMaskAFullClear",
                            "WMaskAExtractAlpha", WMaskAFullValue, WMaskAFullClear, WMaskAExtractAlpha);
    WMaskBGroup = MaskGroup("WMaskBGroup", QStringLiteral("Маска внешняя"), "WMaskBFullValue", "WMaskBFullClear",
                            "WMaskBExtractAlpha", WMaskBFullValue, WMaskBFullClear, WMaskBExtractAlpha);
    V->addWidget(WMaskAGroup);
    V->addWidget(WMaskBGroup);

    WRectGroup = Named(new QGroupBox(QStringLiteral("Регион"), WPanelFull), "WRectGroup");
    auto* G = new QGridLayout(WRectGroup);
    const char* FieldNames[4] = {"WRectFullLeftValue", "WRectFullTopValue", "WRectFullRightValue",
                                 "WRectFullBottomValue"};
    const char* LabelNames[4] = {"WRectFullLeftLabel", "WRectFullTopLabel", "WRectFullRightLabel",
                                 "WRectFullBottomLabel"};
    const QString Captions[4] = {QStringLiteral("Слева"), QStringLiteral("Сверху"), QStringLiteral("Справа"),
                                 QStringLiteral("Снизу")};
    // Two fields per row: Left at row 0 columns 0–1, Top at row 0 columns 2–3, Right at row 1
    // columns 0–1, Bottom at row 1 columns 2–3.
    for (int I = 0; I < 4; ++I) {
      auto* Label = Named(new QLabel(Captions[I], WRectGroup), LabelNames[I]);
      WRectFull[I] = Named(new TRegionSpin(WRectGroup), FieldNames[I]);
      Label->setBuddy(WRectFull[I]);
      G->addWidget(Label, I / 2, (I % 2) * 2);
      G->addWidget(WRectFull[I], I / 2, (I % 2) * 2 + 1);
    }
    V->addWidget(WRectGroup);
  }
  PanelLayout->addWidget(WPanelFull);

  WAlphaHint = Named(new QLabel(Panel), "WAlphaHint");
  WAlphaHint->setWordWrap(true);
  WOkHint = Named(new QLabel(Panel), "WOkHint");
  WOkHint->setWordWrap(true);
  PanelLayout->addWidget(WAlphaHint);
  PanelLayout->addWidget(WOkHint);
  PanelLayout->addStretch(1);

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);
  WHint = new TWHint(this);

  auto* Top = new QHBoxLayout;
  Top->addWidget(WFrameProject, 1);
  Top->addWidget(Panel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Top, 1);
  Layout->addWidget(Buttons);

  // Each handler changes the frame bitmap and then calls Refresh, which writes the bitmap's state
  // back into the controls.
  connect(WTypesValue, &QComboBox::currentIndexChanged, this, &TWEditorFrame::OnTypeChanged);
  connect(WFrameExtValue, &QPushButton::clicked, this, &TWEditorFrame::OnFrameBrowse);
  connect(WFrameFullValue, &QPushButton::clicked, this, &TWEditorFrame::OnFrameBrowse);
  connect(WFrameExtSizeValue, &QSlider::valueChanged, this, &TWEditorFrame::OnSizeChanged);
  connect(WMaskAFullValue, &QPushButton::clicked, this, [this] { OnMaskBrowse(true); });
  connect(WMaskBFullValue, &QPushButton::clicked, this, [this] { OnMaskBrowse(false); });
  connect(WMaskAFullClear, &QPushButton::clicked, this, [this] { OnMaskClear(true); });
  connect(WMaskBFullClear, &QPushButton::clicked, this, [this] { OnMaskClear(false); });
  connect(WMaskAExtractAlpha, &QCheckBox::toggled, this, [this](bool On) { OnMaskExtract(true, On); });
  connect(WMaskBExtractAlpha, &QCheckBox::toggled, this, [this](bool On) { OnMaskExtract(false, On); });
  for (int I = 0; I < 4; ++I)
    connect(WRectFull[I], &QDoubleSpinBox::valueChanged, this, [this, I] { OnRectFieldChanged(I); });
  // A drag of the region in the view returns through this signal and updates the four fields.
  connect(WFrameProject, &ProjectView::Refresh, this, &TWEditorFrame::OnViewRefresh);
  KeepEnterInFields(this);

  // Prepare must come first: Refresh reads FFrame and FFrameRect, which Prepare creates. Texts are
  // loaded before NameControls so the accessible names use them.
  Prepare(ApplyMarkers);
  LoadWindowTexts(this);
  NameControls();
  Refresh();
}

TWEditorFrame::~TWEditorFrame() = default;

void TWEditorFrame::Prepare(const TApplyMarkers& ApplyMarkers) {
  // All setup happens in one update scope. ApplyMarkers runs once before the page and layers exist
  // and once after. The page holds the frame picture layer and, above it, an invisible image layer
  // whose location is the full frame's window region.
  TGR32_CoreProject& P = WFrameProject->Project();
  const TProjectUpdateScope Update(P);
  P.SetSelectedLayer(false);
  TGR32_TransformLayer& T = P.TransformLayer();
  T.SetGuideDraw(false);
  T.SetOutOfPage(false);
  T.SetFliped(false);
  // Every handle except rotation, so the region stays an upright rectangle that four sides can
  // describe.
  TGR32_TransformLayerHandles Handles = TGR32_TransformLayer::AllHandles;
  Handles.Exclude(TGR32_TransformLayerHandle::tlhRotate);
  T.SetHandles(Handles);
  T.SetPrimaryDragMode(TGR32_TransformLayerDragMode::tldmFree);
  T.SetSecondaryDragMode(TGR32_TransformLayerDragMode::tldmFreeProportion);
  T.SetDragMode(TGR32_TransformLayerDragMode::tldmFree);
  if (ApplyMarkers) ApplyMarkers(P);
  const QString Wallpaper = SkinBackgroundFile();
  // A wallpaper that fails to load leaves the background as it was.
  if (!Wallpaper.isEmpty()) static_cast<void>(P.Background().LoadImageEn(Wallpaper));

  TGR32_CorePage& Page = P.Pages().CreatePage();
  Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
  Page.PageFormat().SetWidth(PageSide);
  Page.PageFormat().SetHeight(PageSide);
  P.SetActivePage(&Page);
  // The page takes its new size now, so the layers below cover it.
  Page.RescaleLayers();

  FFrame = dynamic_cast<TGR32_PictureLayer*>(Page.Layers().CreateLayer(u"TGR32_PictureLayer"));
  FFrame->LocationFull();
  FFrame->Frame().SetEnable(true);

  FFrameRect = dynamic_cast<TGR32_ImageLayer*>(Page.Layers().CreateLayer(u"TGR32_ImageLayer"));
  FFrameRect->LocationFull();
  static_cast<void>(FFrameRect->Image().LoadImageEn(BaseFile(EmptyImageName)));
  // Master alpha 0 hides the placeholder picture; only the layer's location and handles matter.
  FFrameRect->SetMasterAlpha(0);
  if (ApplyMarkers) ApplyMarkers(P);
  // As the active layer its handles are shown, so the user drags the region directly.
  Page.SetActiveLayer(FFrameRect);
}

void TWEditorFrame::NameControls() {
  // Several buttons share a caption: each is spoken with what it acts on.
  const auto Join = [](const QString& What, const QString& Caption) {
    return QStringLiteral("%1: %2").arg(What, Caption);
  };
  const QString Clear = Text("WTextClearHint");
  for (QPushButton* B : {WMaskAFullClear, WMaskBFullClear}) B->setToolTip(Clear);
  const auto Label = [this](const char* Name) {
    const auto* L = findChild<QLabel*>(QString::fromLatin1(Name));
    return L ? L->text() : QString();
  };
  WFrameExtValue->setAccessibleName(Join(Label("WFrameExtLabel"), WFrameExtValue->text()));
  WFrameFullValue->setAccessibleName(Join(Label("WFrameFullLabel"), WFrameFullValue->text()));
  WMaskAFullValue->setAccessibleName(Join(WMaskAGroup->title(), WMaskAFullValue->text()));
  WMaskBFullValue->setAccessibleName(Join(WMaskBGroup->title(), WMaskBFullValue->text()));
  WMaskAFullClear->setAccessibleName(Join(WMaskAGroup->title(), Clear));
  WMaskBFullClear->setAccessibleName(Join(WMaskBGroup->title(), Clear));
  WMaskAExtractAlpha->setAccessibleName(Join(WMaskAGroup->title(), WMaskAExtractAlpha->text()));
  WMaskBExtractAlpha->setAccessibleName(Join(WMaskBGroup->title(), WMaskBExtractAlpha->text()));
  WFrameProject->setAccessibleName(windowTitle());
}

QString TWEditorFrame::Text(const char* Name) const {
  const auto* A = findChild<QAction*>(QString::fromLatin1(Name));
  // A missing action yields its own object name, such as "WTextNeedFrame", instead of an empty
  // text.
  return A ? A->text() : QString::fromLatin1(Name);
}

TGR32_FrameBitmap& TWEditorFrame::Frame() const { return FFrame->Frame(); }

void TWEditorFrame::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  CenterOverMainWindow(this);
  // The hint is activated on show and deactivated on hide, so it is live only while the window is
  // visible.
  WHint->Activate();
  if (WOk->isEnabled()) WOk->setFocus();
}

void TWEditorFrame::hideEvent(QHideEvent* Event) {
  WHint->Deactivate();
  QDialog::hideEvent(Event);
}

// ------------------------------------------------------------------ run

bool TWEditorFrame::ExecuteShow(const QString& Path) {
  // For example, "C:\Frames" becomes "C:/Frames/". An empty path stays empty, and accept then
  // closes without saving.
  FPath = QDir::fromNativeSeparators(Path);
  if (!FPath.isEmpty() && !FPath.endsWith(u'/')) FPath += u'/';
  FSavedFile.clear();
  // Each run starts from the blank picture, whatever the previous run left behind.
  FFrame->Picture().SetName(BaseFile(TGR32_Bitmap::BlankImageName));
  Refresh();
  const bool Ok = exec() == QDialog::Accepted;
  // Cleared after the run, so an accept outside ExecuteShow does not save.
  FPath.clear();
  return Ok;
}

void TWEditorFrame::accept() {
  // A failed save leaves the window open for another attempt.
  if (!FPath.isEmpty() && !Save()) return;
  QDialog::accept();
}

bool TWEditorFrame::Save() {
  // The same check that enables OK; it guards a direct call as well.
  if (!MissingPart().isEmpty()) return false;
  const QString Blank = BaseFile(TGR32_Bitmap::BlankImageName);
  QString Why;
  // If the folder cannot be made, both writes are skipped and the cleanup and warning below still
  // run.
  bool Ok = QDir().mkpath(FPath);
  // A title no file of the folder has yet.
  QString Title = UniqueTimeName();
  while (QFileInfo::exists(FPath + Title + QStringLiteral(".son")) ||
         QFileInfo::exists(FPath + Title + QStringLiteral(".jpg")))
    Title = UniqueTimeName();
  const QString SonFile = FPath + Title + QStringLiteral(".son");
  const QString JpegFile = FPath + Title + QStringLiteral(".jpg");
  // Only files that appear during this save can be removed on failure; earlier frames in the
  // folder stay.
  const QStringList Before = QDir(FPath).entryList(QDir::Files | QDir::Hidden);

  // The picture name is changed before SaveSon, so the frame file is written with it; on failure
  // it goes back to the blank name.
  FFrame->Picture().SetName(BaseFile(EmptyImageName));
  if (Ok) Ok = Frame().SaveSon(SonFile);
  if (Ok) {
    TGR32_Bitmap Preview;
    // The preview is the page rendered as a PageSide square, saved as JPEG under the same title as
    // the frame file.
    FFrame->Page()->GetThumbnail(Preview, TPoint{PageSide, PageSide});
    Ok = Preview.SaveImageEn(JpegFile, nullptr, &Why);
  }
  if (!Ok) {
    // No half-written frame: the frame file and the images it names go again.
    QFile::remove(SonFile);
    const QStringList After = QDir(FPath).entryList(QDir::Files | QDir::Hidden);
    // Only new names ending in FrameExt or MaskExt go; other new files are left.
    for (const QString& F : After)
      if (!Before.contains(F) && (F.endsWith(TGR32_FrameBitmap::FrameExt) || F.endsWith(TGR32_FrameBitmap::MaskExt)))
        QFile::remove(FPath + F);
    FFrame->Picture().SetName(Blank);
    Refresh();
    QString Message = Text("WTextWriteBad") + u'\n' + QDir::toNativeSeparators(FPath);
    if (!Why.isEmpty()) Message += QStringLiteral("\n\n") + Why;
    ShowWarning(this, Message);
    return false;
  }
  // Set only on success, so after a failed run FSavedFile remains empty.
  FSavedFile = SonFile;
  return true;
}

// ------------------------------------------------------------------ refresh

QString TWEditorFrame::MissingPart() const {
  const TGR32_FrameBitmap& F = Frame();
  // Checks run in order: the picture first, then the width for a fragment frame (0 gives
  // WTextNeedSize), then for a full frame at least one named mask.
  if (F.Frame().Name().isEmpty()) return Text("WTextNeedFrame");
  if (F.Types() == TGR32_FrameBitmapType::fbtExt) return F.Size() > 0 ? QString() : Text("WTextNeedSize");
  if (F.MaskA().Name().isEmpty() && F.MaskB().Name().isEmpty()) return Text("WTextNeedMask");
  return QString();
}

void TWEditorFrame::Refresh() {
  TGR32_FrameBitmap& F = Frame();
  const bool Full = F.Types() != TGR32_FrameBitmapType::fbtExt;
  {
    // The blockers stop the control updates from re-entering handlers; without them,
    // setCurrentIndex would call OnTypeChanged.
    const QSignalBlocker B1(WTypesValue), B2(WFrameExtSizeValue), B3(WMaskAExtractAlpha), B4(WMaskBExtractAlpha);
    WTypesValue->setCurrentIndex(Full ? 0 : 1);
    // The width is rounded to the slider's whole steps: 12.6 shows as 13.
    WFrameExtSizeValue->setValue(int(std::lround(F.Size())));
    WMaskAExtractAlpha->setChecked(F.MaskA().ExtractAlphaChannel());
    WMaskBExtractAlpha->setChecked(F.MaskB().ExtractAlphaChannel());
    const TFloatRect R = F.Rect();
    for (int I = 0; I < 4; ++I) {
      const QSignalBlocker B(WRectFull[I]);
      WRectFull[I]->setValue(Side(R, I));
    }
  }
  WPanelFull->setVisible(Full);
  WPanelExt->setVisible(!Full);
  WMaskAFullClear->setEnabled(!F.MaskA().Name().isEmpty());
  WMaskBFullClear->setEnabled(!F.MaskB().Name().isEmpty());

  TGR32_CorePage* Page = FFrame->Page();
  // Changes only when the type changes: a full frame shows the region layer and makes it active,
  // while a fragment frame hides it and leaves no active layer.
  if (Full != FFrameRect->Visible()) {
    FFrameRect->SetVisible(Full);
    Page->SetActiveLayer(Full ? FFrameRect : nullptr);
  }

  const QString Missing = MissingPart();
  WOk->setEnabled(Missing.isEmpty());
  WOkHint->setText(Missing);
  WOkHint->setVisible(!Missing.isEmpty());
  // The alpha hint appears only when the last frame picture had alpha. Its text says whether the
  // inner mask cuts the transparent parts or whether the transparency is lost.
  WAlphaHint->setVisible(FFrameHasAlpha);
  WAlphaHint->setText(Text(Full && FMaskAFollowsFrame ? "WTextAlphaMask" : "WTextAlphaLost"));
}

// ------------------------------------------------------------------ events

void TWEditorFrame::OnTypeChanged(int Index) {
  // Index 1 ("Фрагментная") means fbtExt and index 0 means fbtFull, the same mapping Refresh uses
  // in reverse.
  Frame().SetTypes(Index == 1 ? TGR32_FrameBitmapType::fbtExt : TGR32_FrameBitmapType::fbtFull);
  Refresh();
}

void TWEditorFrame::OnViewRefresh() {
  // Guards against calls before Prepare has made the layers, or while the page has no size.
  TGR32_CorePage* Page = FFrame ? FFrame->Page() : nullptr;
  if (!Page || !FFrameRect) return;
  // Layers are placed in the page's pixels of the view's current mode.
  const TPoint Size = Page->GetSize();
  if (Size.X < 1 || Size.Y < 1) return;
  // Converts the layer's pixel location against the page's width and height into the frame's
  // region.
  const TFloatRect R = RectToRelative(FFrameRect->Location(), float(Size.X), float(Size.Y));
  // The rectangle is never crossed by a drag; a typed value keeps its exact digits.
  if (!(R.Right > R.Left && R.Bottom > R.Top)) return;
  // The frame is written only when the region moved by more than 1e-5, so a pixel round trip does
  // not overwrite typed digits.
  if (!NearlySame(R, Frame().Rect())) Frame().SetRect(R);
  const TFloatRect Shown = Frame().Rect();
  for (int I = 0; I < 4; ++I) {
    const QSignalBlocker B(WRectFull[I]);
    WRectFull[I]->setValue(Side(Shown, I));
  }
}

void TWEditorFrame::OnRectFieldChanged(int Index) {
  // For example, typing Left 0.8 while Right is 0.6 crosses the region, so the value is refused
  // with a hint.
  TFloatRect R = Frame().Rect();
  SetSide(R, Index, float(WRectFull[Index]->value()));
  if (!(R.Right > R.Left && R.Bottom > R.Top)) {
    // Refused: the field goes back to the window's side.
    {
      const QSignalBlocker B(WRectFull[Index]);
      WRectFull[Index]->setValue(Side(Frame().Rect(), Index));
    }
    WHint->ShowHint(WRectFull[Index], Text("WTextCrossed"));
    return;
  }
  WHint->HideHint();
  TGR32_CorePage* Page = FFrame->Page();
  Frame().SetRect(R);
  const TPoint Size = Page->GetSize();
  // The region is pushed to the layer in pixels. The view's next Refresh finds it nearly the same
  // and keeps the typed value.
  FFrameRect->SetLocation(RectToPixels(R, float(Size.X), float(Size.Y)));
}

void TWEditorFrame::OnFrameBrowse() {
  // The AskImage hook is used when it is set; otherwise a file dialog opens at the last frame
  // source.
  const QString File = AskImage ? AskImage(FFrameSource) : [this] {
    QFileDialog::Options Options;
    if (UseWidgetDialogs()) Options |= QFileDialog::DontUseNativeDialog;
    return QFileDialog::getOpenFileName(this, QString(), FFrameSource, ImageFilter(), nullptr, Options);
  }();
  if (File.isEmpty()) return;
  TGR32_Bitmap Probe;
  // The picture is read before anything changes, so an unreadable file leaves the frame as it was.
  if (!Probe.LoadImageEn(File)) {
    ShowWarning(this, Text("WTextReadBad") + u'\n' + QDir::toNativeSeparators(File));
    return;
  }
  TGR32_FrameBitmap& F = Frame();
  const bool Alpha = Probe.HasAlphaChannel();
  // The frame picture is kept as JPEG without alpha: a transparent one is shown from such a copy.
  QString Shown = File;
  // The copy is saved at JPEG quality 100 into FShownCopies. When there is no valid copy folder or
  // the save fails, the original file is shown.
  if (Alpha && FShownCopies.isValid()) {
    const QString Copy = FShownCopies.filePath(UniqueTimeName() + QStringLiteral(".jpg"));
    TGR32_ImageEnSaveProp Best;
    Best.JPEG.Compress = 100;
    if (Probe.SaveImageEn(Copy, &Best)) Shown = Copy;
  }
  FFrameSource = File;
  FFrameHasAlpha = Alpha;
  F.Frame().SetName(Shown);
  // Mask A follows a transparent frame when it is empty or already following, taking the same file
  // with alpha extraction. A later opaque frame clears a following mask, and a mask the user chose
  // stays.
  if (Alpha && (FMaskAFollowsFrame || F.MaskA().Name().isEmpty())) {
    F.MaskA().SetName(File);
    F.MaskA().SetExtractAlphaChannel(true);
    FMaskAFollowsFrame = true;
  } else if (!Alpha && FMaskAFollowsFrame) {
    F.MaskA().SetName(QString());
    F.MaskA().SetExtractAlphaChannel(false);
    FMaskAFollowsFrame = false;
  }
  Refresh();
}

void TWEditorFrame::OnSizeChanged(int Position) {
  // The slider's integer position becomes the frame width, so the width is always a whole number
  // from 0 to 25.
  Frame().SetSize(float(Position));
  Refresh();
}

void TWEditorFrame::OnMaskBrowse(bool A) {
  TGR32_Bitmap& Mask = A ? Frame().MaskA() : Frame().MaskB();
  const QString File = AskImage ? AskImage(Mask.Name()) : [this, &Mask] {
    QFileDialog::Options Options;
    if (UseWidgetDialogs()) Options |= QFileDialog::DontUseNativeDialog;
    return QFileDialog::getOpenFileName(this, QString(), Mask.Name(), ImageFilter(), nullptr, Options);
  }();
  if (File.isEmpty()) return;
  Mask.SetName(File);
  // A mask chosen by hand ends mask A's following of the frame picture, so a later frame choice
  // leaves it alone.
  if (A) FMaskAFollowsFrame = false;
  Refresh();
}

void TWEditorFrame::OnMaskClear(bool A) {
  TGR32_Bitmap& Mask = A ? Frame().MaskA() : Frame().MaskB();
  Mask.SetName(QString());
  // Clearing also ends the following, so a later transparent frame refills mask A only because it
  // is empty.
  if (A) FMaskAFollowsFrame = false;
  Refresh();
}

void TWEditorFrame::OnMaskExtract(bool A, bool Checked) {
  (A ? Frame().MaskA() : Frame().MaskB()).SetExtractAlphaChannel(Checked);
  // Refresh is needed because the alpha hint and the OK state depend on the mask settings.
  Refresh();
}

}  // namespace mozaro::app
