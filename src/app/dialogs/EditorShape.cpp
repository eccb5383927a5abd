// The shape editor: makes a new shape file in a given folder.
#include "app/dialogs/EditorShape.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dialogs/PageFormatGrid.h"
#include "app/dialogs/ShapePanels.h"
#include "app/toolkit/DelayedApply.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ProjectView.h"
#include "components/DataFolders.h"
#include "components/QvoUtils.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Shape.h"
#include "components/TGR32_ShapeBuilder.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PageFormat.h"
#include "engine/TGR32_ShapeLayer.h"
#include "storage/Archive.h"
#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

// The side of the square page in pixels, and also the size of the saved preview.
constexpr int PageSide = 256;

/// Captions of the builder register's entries, in its order.
QStringList TypeCaptions() {
  // The index into this list is used directly as the index into ShapeBuilderClasses by Refresh and
  // OnTypeChosen, so both must keep the same order.
  return {QStringLiteral("Нет"),  QStringLiteral("Звезда"),        QStringLiteral("Треугольник"),
          QStringLiteral("Овал"), QStringLiteral("Прямоугольник"), QStringLiteral("Стрелка")};
}

// Files of different size are unequal without being read; a file that fails to open also counts as
// different, so KeepTexture makes a fresh copy.
bool SameContent(const QString& A, const QString& B) {
  QFile FA(A), FB(B);
  if (FA.size() != FB.size() || !FA.open(QIODevice::ReadOnly) || !FB.open(QIODevice::ReadOnly)) return false;
  return FA.readAll() == FB.readAll();
}

}  // namespace

// ------------------------------------------------------------------ construction

TWEditorShape::TWEditorShape(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WEditorShape"));
  setWindowTitle(QStringLiteral("Редактор фигур"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  setModal(true);
  setMinimumSize(800, 600);

  // Panel edits wait in this timer; they are flushed before a type change and before OK, and
  // discarded on Cancel.
  WTimer = new TDelayedApply(this, TDelayedApply::ShortPause);
  WTimer->setObjectName(QStringLiteral("WTimer"));

  WShapeProject = Named(new ProjectView(this), "WShapeProject");
  WShapeProject->setMinimumSize(300, 300);
  WShapeProject->setFocusPolicy(Qt::NoFocus);
  // The shape is neither moved nor selected here: the view only shows it.
  WShapeProject->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Shown while HasOutline is false, next to the disabled OK.
  WOutlineHint = Named(new QLabel(QStringLiteral("Выберите тип фигуры на вкладке «Геометрия»"), this), "WOutlineHint");
  WOutlineHint->setWordWrap(true);

  WPageControl = Named(new QTabWidget(this), "WPageControl");
  auto* Geometry = Named(new QWidget(WPageControl), "WTabGeometry");
  WTypesValue = Named(new QComboBox(Geometry), "WTypesValue");
  WTypesValue->addItems(TypeCaptions());
  auto* TypesLabel = Named(new QLabel(QStringLiteral("Тип"), Geometry), "WTypesLabel");
  TypesLabel->setBuddy(WTypesValue);
  WBuilderPanels = new TWShapeBuilderPanels(Geometry);
  auto* GeometryLayout = new QVBoxLayout(Geometry);
  auto* TypesForm = new QFormLayout;
  TypesForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  TypesForm->addRow(TypesLabel, WTypesValue);
  GeometryLayout->addLayout(TypesForm);
  GeometryLayout->addWidget(WBuilderPanels, 1);

  auto* Fill = Named(new QWidget(WPageControl), "WTabFill");
  WFillPanel = new TWShapeFillPanel(Fill);
  (new QVBoxLayout(Fill))->addWidget(WFillPanel);
  auto* Effects = Named(new QWidget(WPageControl), "WTabEffects");
  WConturePanel = new TWShapeConturePanel(Effects);
  auto* EffectsLayout = new QVBoxLayout(Effects);
  EffectsLayout->addWidget(WConturePanel);
  EffectsLayout->addStretch(1);

  WPageControl->addTab(Geometry, QStringLiteral("Геометрия"));
  WPageControl->addTab(Fill, QStringLiteral("Заливка"));
  WPageControl->addTab(Effects, QStringLiteral("Эффекты"));
  // The tabs keep a fixed width; the view takes the rest of the row and all of a resize.
  WPageControl->setFixedWidth(320);

  // Message texts, translated with the window.
  for (auto [Name, Caption] :
       {std::pair{"WWriteBad", QStringLiteral("Не удалось сохранить фигуру")},
        std::pair{"WShapeProjectName", QStringLiteral("Образец фигуры")},
        std::pair{"WTextureCopyBad", QStringLiteral("Не удалось скопировать текстуру в папку пользователя")}}) {
    // Hidden labels hold the message texts, so LoadWindowTexts translates them like visible
    // captions; Text reads them back by object name.
    auto* L = Named(new QLabel(Caption, this), Name);
    L->hide();
  }

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);

  auto* ViewColumn = new QVBoxLayout;
  ViewColumn->addWidget(WShapeProject, 1);
  ViewColumn->addWidget(WOutlineHint);
  auto* Row = new QHBoxLayout;
  Row->addLayout(ViewColumn, 1);
  Row->addWidget(WPageControl);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(Row, 1);
  Layout->addWidget(Buttons);
  resize(minimumSize());

  // Must run before the panels attach, since Shape() dereferences FShape, which Prepare sets.
  Prepare();

  connect(WTypesValue, &QComboBox::activated, this, &TWEditorShape::OnTypeChosen);
  for (TWShapePanel* P : std::initializer_list<TWShapePanel*>{WBuilderPanels, WFillPanel, WConturePanel}) {
    P->Attach(&Shape(), WTimer);
    connect(P, &TWShapePanel::Applied, this, &TWEditorShape::UpdateOutline);
  }
  // The fill panel gets back the path to use for a texture, or empty after a reported failed copy.
  WFillPanel->SetTextureKeeper([this](const QString& File) { return KeepTexture(this, File); });

  LoadWindowTexts(this);
  WShapeProject->setAccessibleName(Text(this, "WShapeProjectName"));
  if (auto* Stack = WPageControl->findChild<QStackedWidget*>()) Stack->setAccessibleName(windowTitle());
  // Loads the type list and the panels from the fresh shape, and sets OK and the hint.
  Refresh();
}

TWEditorShape::~TWEditorShape() = default;

void TWEditorShape::Prepare() {
  TGR32_CoreProject& P = WShapeProject->Project();
  // The editor's page belongs to its own view: nothing here is undone, and replaced builders go at once.
  P.History().SetEnable(false);
  // Batches the page changes below into one update of the view.
  TProjectUpdateScope Update(P);
  P.Clear(false);
  P.SetSelectedLayer(false);
  P.SetDesigned(false);
  const QString Wallpaper =
      ManagerFolder().PathCollapse(RegReadString(QStringLiteral("Skin"), QStringLiteral("Skin/Office 2007 Black")) +
                                       QStringLiteral("/Background.jpg"),
                                   TManagerFolderFlag{mffBase});
  // The skin's wallpaper is loaded only if the file exists; a failed load is ignored and the
  // background stays as it is.
  if (QFileInfo(Wallpaper).isFile()) static_cast<void>(P.Background().LoadImageEn(Wallpaper));

  TGR32_CorePage& Page = P.Pages().CreatePage();
  TGR32_PageFormat& Format = Page.PageFormat();
  Format.SetUnits(TGR32_PageFormatUnits::pfuPx);
  Format.SetWidth(PageSide);
  Format.SetHeight(PageSide);
  P.SetActivePage(&Page);
  FShape = &Page.Layers().Add<TGR32_ShapeLayer>();
  // The shape fills the whole 256 × 256 page.
  FShape->LocationFull();
  Page.SetActiveLayer(FShape);
  // The frame is let go of the layer: it stays hidden, as nothing selects another layer here.
  P.TransformLayer().SetLayer(nullptr);
  P.TransformShape().SetLayer(nullptr);
}

TGR32_Shape& TWEditorShape::Shape() const { return FShape->Shape(); }

// ------------------------------------------------------------------ refresh

void TWEditorShape::Refresh() {
  // Index 0 ("Нет") when there is no builder; otherwise the register entry whose name matches the
  // builder's class name (the last match if several).
  int Index = 0;
  if (const TGR32_ShapeBuilder* B = Shape().Builder()) {
    const auto& Classes = ShapeBuilderClasses();
    for (int I = 0; I < int(Classes.size()); ++I)
      if (Classes[size_t(I)].Name == B->ClassName()) Index = I;
  }
  {
    const QSignalBlocker Block(WTypesValue);
    // An index past the combo's entries shows no selection instead of a wrong type.
    WTypesValue->setCurrentIndex(Index < WTypesValue->count() ? Index : -1);
  }
  WBuilderPanels->Load();
  WFillPanel->Load();
  WConturePanel->Load();
  UpdateOutline();
}

bool TWEditorShape::HasOutline() const {
  const TGR32_ShapeBuilder* B = Shape().Builder();
  // A parametric figure always draws; a free polygon needs a contour of three points at least.
  if (B && B->ClassName() != TGR32_ShapeBuilder::StaticClassName) return true;
  // Only the first contour is counted: it needs three points or more.
  const auto& Points = Shape().Polygon().Points();
  return !Points.empty() && Points.front().size() >= 3;
}

void TWEditorShape::UpdateOutline() {
  const bool Has = HasOutline();
  // OK and the hint always switch together; each panel's Applied signal calls this after a change.
  WOk->setEnabled(Has);
  WOutlineHint->setVisible(!Has);
}

// ------------------------------------------------------------------ events

void TWEditorShape::OnTypeChosen(int Index) {
  const auto& Classes = ShapeBuilderClasses();
  if (Index < 0 || Index >= int(Classes.size())) return;
  // Pending panel edits go to the current builder before it can be replaced.
  WTimer->Flush();
  TGR32_Shape& S = Shape();
  // Choosing the type already in use changes nothing.
  if (S.Builder() && S.Builder()->ClassName() == Classes[size_t(Index)].Name) return;
  {
    TProjectUpdateScope Update(WShapeProject->Project());
    if (Classes[size_t(Index)].Name == TGR32_ShapeBuilder::StaticClassName) {
      // "Нет" keeps the figure as it is drawn now, as points the user could edit later.
      S.Build(FShape->Location());
      const TArrayOfArrayOfFixedPoint Kept = S.Polygon().Points();
      S.SetBuilder(Classes[size_t(Index)].Create(S));
      S.Polygon().Points() = Kept;
      S.DoOnRebuild();
    } else {
      S.SetBuilder(Classes[size_t(Index)].Create(S));
    }
  }
  // Reloads the panels for the new builder's settings.
  Refresh();
}

void TWEditorShape::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  CenterOverMainWindow(this);
  // Focus goes to OK when the figure is ready, or to the type list, where a figure is started.
  if (WOk->isEnabled())
    WOk->setFocus();
  else
    WTypesValue->setFocus();
}

bool TWEditorShape::ExecuteShow(const QString& Path) {
  // FWritten is cleared, so a cancelled or failed run leaves no path from an earlier one.
  FPath = FolderNormalize(Path);
  FWritten.clear();
  Refresh();
  return exec() == QDialog::Accepted;
}

void TWEditorShape::accept() {
  // Flushes first, so the outline check and the saved file see the last edits.
  WTimer->Flush();
  if (!HasOutline()) {
    UpdateOutline();
    return;
  }
  // A failed write has already been reported; the window stays open.
  if (!WriteFiles()) return;
  QDialog::accept();
}

void TWEditorShape::reject() {
  // Pending edits are dropped rather than applied to a shape that is not saved.
  WTimer->Discard();
  QDialog::reject();
}

// ------------------------------------------------------------------ files

QString TWEditorShape::Text(const QWidget* Owner, const char* Name) {
  // Falls back to the object name itself when no owner or label is found.
  const auto* L = Owner ? Owner->findChild<QLabel*>(QString::fromLatin1(Name)) : nullptr;
  return L ? L->text() : QString::fromLatin1(Name);
}

bool TWEditorShape::WriteFiles() {
  // Every failure shows one warning with the file and, when known, the reason, and makes
  // WriteFiles return false.
  const auto Fail = [this](const QString& File, const QString& Why) {
    ShowWarning(this,
                QStringLiteral("%1\n%2%3")
                    .arg(Text(this, "WWriteBad"), File, Why.isEmpty() ? QString() : QStringLiteral("\n\n") + Why));
    return false;
  };
  if (FPath.isEmpty() || !CreateFolder(FPath)) return Fail(FPath, {});
  QString Title;
  // Draws time-based names until neither the .son nor the .jpg exists, so the pair never
  // overwrites an existing entry.
  do {
    Title = UniqueTimeName();
  } while (QFileInfo::exists(FPath + Title + QStringLiteral(".son")) ||
           QFileInfo::exists(FPath + Title + QStringLiteral(".jpg")));
  const QString Son = FPath + Title + QStringLiteral(".son");
  const QString Jpg = FPath + Title + QStringLiteral(".jpg");

  if (!Shape().SaveSon(Son)) return Fail(Son, {});
  TGR32_CorePage* Page = WShapeProject->Project().ActivePage();
  TGR32_Bitmap Preview;
  QString Why;
  // A PageSide × PageSide thumbnail of the whole page, background included.
  if (Page) Page->GetThumbnail(Preview, TPoint{PageSide, PageSide});
  if (!Page || !Preview.SaveImageEn(Jpg, nullptr, &Why)) {
    // A shape without its preview is no entry of the gallery: take it back.
    static_cast<void>(DeleteFile(Son));
    return Fail(Jpg, Why);
  }
  // Set only once both files are written.
  FWritten = Son;
  return true;
}

QString TWEditorShape::KeepTexture(QWidget* Parent, const QString& File) {
  // Textures already in the base or advance folders are used where they are; others are copied
  // into the user's Texture folder.
  if (DataFolders::InBaseOrAdvance(File)) return File;
  QString Folder = ManagerFolder().PathCollapse(QStringLiteral("Texture"), TManagerFolderFlag{mffAdvance, mffOverride});
  // A folder that does not resolve to an absolute path becomes empty, which ends below as a failed
  // copy.
  Folder = QDir::isAbsolutePath(Folder) ? FolderNormalize(Folder) : QString();
  const QFileInfo Source(File);
  QString Target = Folder + Source.fileName();
  // The original file name is kept only if "Texture/<name>" is a valid archive path.
  const bool Usable = !Folder.isEmpty() && IsValidArchivePath(QStringLiteral("Texture/") + Source.fileName());
  // An identical copy already in the folder is reused instead of copied again.
  if (Usable && QFileInfo::exists(Target) && SameContent(Target, File)) return Target;
  // Example: "brick.png" already exists there with other content, so the target becomes the folder
  // plus a time-based name plus ".png", drawn until it is unused.
  if (!Usable || QFileInfo::exists(Target)) {
    const QString Ext = Source.suffix();
    do {
      Target = Folder + UniqueTimeName() + (Ext.isEmpty() ? QString() : QStringLiteral(".") + Ext);
    } while (QFileInfo::exists(Target));
  }
  QString Why;
  // On any failure the user is warned and the caller gets an empty path.
  if (Folder.isEmpty() || !CreateFolder(Folder) || !CopyFile(Target, File, &Why)) {
    ShowWarning(Parent, QStringLiteral("%1\n%2%3")
                            .arg(Text(Parent, "WTextureCopyBad"), File,
                                 Why.isEmpty() ? QString() : QStringLiteral("\n\n") + Why));
    return {};
  }
  return Target;
}

}  // namespace mozaro::app
