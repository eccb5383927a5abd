// The gradient browser: chooses a gradient from the gallery or designs one.
#include "app/dialogs/BrowserGradient.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/JpegProperty.h"
#include "app/dialogs/PageFormatGrid.h"
#include "app/toolkit/ColorChoice.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/OkCancel.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/WindowTexts.h"
#include "app/view/ThumbnailModel.h"
#include "app/view/ThumbnailView.h"
#include "components/BitmapImage.h"
#include "components/ImageFile.h"
#include "components/QvoUtils.h"
#include "components/TGR32_Gradient.h"
#include "raster/TBitmap32.h"
#include "storage/FileUtils.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

/// The data folder of the gallery.
const QString GradientFolder = QStringLiteral("Gradient/");
// The gallery lists the ".png" previews, and each one has a ".son" gradient file of the same base
// name beside it.
const QString SonExtension = QStringLiteral(".son");
const QString PngExtension = QStringLiteral(".png");

/// Caption of each style, in the order of TGR32_GradientStyle.
const char* const StyleCaptions[GradientStyleCount] = {
    "Радиальный центральный",
    "Радиальный верхний",
    "Радиальный нижний",
    "Радиальный левый",
    "Радиальный правый",
    "Радиальный угловой 1",
    "Радиальный угловой 2",
    "Радиальный угловой 3",
    "Радиальный угловой 4",
    "Горизонтальный",
    "Вертикальный",
    "Отражённый горизонтальный",
    "Отражённый вертикальный",
    "Диагональный линейный вперёд",
    "Диагональный линейный назад",
    "Диагональный отражённый вперёд",
    "Диагональный отражённый назад",
    "Стрела направо",
    "Стрела налево",
    "Стрела вверх",
    "Стрела вниз",
    "В форме алмаза",
    "В форме бабочки",
};

constexpr int CheckerSquare = 8;

// Keeps all four components, alpha included, so the stop rows show transparent stops as they are
// stored.
QColor StopColor(TColor32 C) { return QColor(RedComponent(C), GreenComponent(C), BlueComponent(C), AlphaComponent(C)); }

// Only red, green and blue are passed on, so any alpha the picker returns is dropped.
TColor32 OpaqueColor32(const QColor& C) { return Color32(uint8_t(C.red()), uint8_t(C.green()), uint8_t(C.blue())); }

}  // namespace

// ------------------------------------------------------------------ the preview box

/// The editor's preview: the working gradient over the whole box.
class TGradientBox : public QWidget {
 public:
  // Holds a reference to the dialog's working copy, so the preview always paints the current
  // gradient, and that gradient must outlive this widget.
  TGradientBox(const TGR32_Gradient& Gradient, QWidget* Parent) : QWidget(Parent), FGradient(Gradient) {
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    // The picture is rebuilt at the widget's current size on every paint, so it always fills the
    // box whatever the window's size.
    P.drawImage(0, 0, TWBrowserGradient::PreviewImage(FGradient, width(), height()));
  }

 private:
  const TGR32_Gradient& FGradient;
};

QImage TWBrowserGradient::PreviewImage(const TGR32_Gradient& Gradient, int Width, int Height) {
  // The size is raised to at least 1 × 1, so a zero-sized widget or request still gives a usable
  // image.
  QImage Result(std::max(Width, 1), std::max(Height, 1), QImage::Format_ARGB32);
  {
    QPainter P(&Result);
    // Squares alternate by the parity of (X + Y) / 8. For example, X = 8, Y = 0 gives 1, a grey
    // square; X = 8, Y = 8 gives 2, a white one.
    for (int Y = 0; Y < Result.height(); Y += CheckerSquare)
      for (int X = 0; X < Result.width(); X += CheckerSquare)
        P.fillRect(X, Y, CheckerSquare, CheckerSquare,
                   ((X + Y) / CheckerSquare) % 2 ? QColor(0xCC, 0xCC, 0xCC) : QColor(0xFF, 0xFF, 0xFF));
    TBitmap32 Picture(Result.width(), Result.height());
    // The gradient is drawn into a transparent bitmap and then composited, so its transparent
    // parts let the checkerboard show through.
    Picture.Clear(clTransparent32);
    Gradient.Draw(Picture, Picture.BoundsRect());
    P.drawImage(0, 0, ConstBitmapImage(Picture));
  }
  // The painter lives in the inner block, so it has finished with Result before the image is
  // returned.
  return Result;
}

// ------------------------------------------------------------------ construction

TWBrowserGradient::TWBrowserGradient(QWidget* Parent)
    : QDialog(Parent), FGradient(std::make_unique<TGR32_Gradient>(nullptr)) {
  setObjectName(QStringLiteral("WBrowserGradient"));
  setWindowTitle(QStringLiteral("Выбор градиента"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  setModal(true);
  setMinimumSize(800, 665);

  // Texts of the messages, loaded with the window's own.
  const auto AddText = [this](const char* Name, const QString& Text) {
    auto* A = new QAction(Text, this);
    A->setObjectName(QString::fromLatin1(Name));
  };
  AddText("WTextSaveBad", QStringLiteral("Не удалось сохранить градиент в галерею"));
  AddText("WTextLoadBad", QStringLiteral("Не удалось прочитать градиент"));
  AddText("WTextDeleteBad", QStringLiteral("Не удалось удалить градиент"));
  AddText("WTextPreview", QStringLiteral("Образец градиента"));
  AddText("WTextColorEdit", QStringLiteral("Изменить цвет %1"));
  AddText("WTextColorRemove", QStringLiteral("Удалить цвет %1"));
  AddText("WTextColorsMore", QStringLiteral("Ещё цветов, не показанных здесь: %1"));

  WPage = Named(new QTabWidget(this), "WPage");

  // ---- gallery
  WGallery = Named(new QWidget(WPage), "WGallery");
  WGalerryImages = Named(new ThumbnailView(WGallery), "WGalerryImages");
  WGalerryImages->SetCaption(TThumbnailCaption::tcNone);
  WGalerryImages->SetMultiSelect(false);
  WGalerryImages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  WGalerryImages->SetWallpaper(SkinBackgroundFile());
  // The viewport's mouse presses go through eventFilter, which enables OK only when the press
  // lands on a thumbnail.
  WGalerryImages->viewport()->installEventFilter(this);
  WGalleryCreate = Named(new QPushButton(QStringLiteral("Создать"), WGallery), "WGalleryCreate");
  WGalleryEdit = Named(new QPushButton(QStringLiteral("Изменить"), WGallery), "WGalleryEdit");
  WGalleryDelete = Named(new QPushButton(QStringLiteral("Удалить"), WGallery), "WGalleryDelete");
  // These buttons are not auto-default, so pressing Enter goes to the dialog's default button
  // rather than to whichever of them has focus.
  for (QPushButton* B : {WGalleryCreate, WGalleryEdit, WGalleryDelete}) B->setAutoDefault(false);
  {
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(WGalleryCreate);
    Buttons->addWidget(WGalleryEdit);
    Buttons->addWidget(WGalleryDelete);
    Buttons->addStretch(1);
    auto* Layout = new QVBoxLayout(WGallery);
    Layout->addWidget(WGalerryImages, 1);
    Layout->addLayout(Buttons);
  }
  WPage->addTab(WGallery, QStringLiteral("Галерея"));

  // ---- editor
  WCustom = Named(new QWidget(WPage), "WCustom");
  WCustomImage = Named(new TGradientBox(*FGradient, WCustom), "WCustomImage");
  auto* Panel = new QWidget(WCustom);
  Panel->setFixedWidth(300);
  auto* TypeLabel = Named(new QLabel(QStringLiteral("Тип"), Panel), "WCustomTypeLabel");
  WCustomTypeValue = Named(new QComboBox(Panel), "WCustomTypeValue");
  for (const char* Caption : StyleCaptions) WCustomTypeValue->addItem(QString::fromUtf8(Caption));
  // Every style fits in the open list without scrolling.
  WCustomTypeValue->setMaxVisibleItems(GradientStyleCount);
  TypeLabel->setBuddy(WCustomTypeValue);

  WCustomColors = Named(new QGroupBox(QStringLiteral("Цвета"), Panel), "WCustomColors");
  auto* ColorsLayout = new QVBoxLayout(WCustomColors);
  for (int I = 0; I < ColorRows; ++I) {
    // Rows are named from 1 (WCustomColor1 … WCustomColor7), and their buttons add "Edit" or
    // "Remove" to that name.
    const QByteArray Row = "WCustomColor" + QByteArray::number(I + 1);
    WColorRow[size_t(I)] = Named(new QWidget(WCustomColors), Row.constData());
    WColorLabel[size_t(I)] =
        Named(new QLabel(QStringLiteral("№%1").arg(I + 1), WColorRow[size_t(I)]), (Row + "Label").constData());
    WColorEdit[size_t(I)] =
        Named(new QPushButton(QStringLiteral("Изменить"), WColorRow[size_t(I)]), (Row + "Edit").constData());
    WColorEdit[size_t(I)]->setIconSize(QSize(16, 16));
    WColorRemove[size_t(I)] =
        Named(new QPushButton(QStringLiteral("X"), WColorRow[size_t(I)]), (Row + "Remove").constData());
    WColorRemove[size_t(I)]->setToolTip(QStringLiteral("Удалить цвет"));
    // The width is taken from the button's hinted height plus 4, which keeps the "X" button close
    // to square.
    WColorRemove[size_t(I)]->setFixedWidth(WColorRemove[size_t(I)]->sizeHint().height() + 4);
    auto* L = new QHBoxLayout(WColorRow[size_t(I)]);
    L->setContentsMargins(0, 0, 0, 0);
    WColorLabel[size_t(I)]->setMinimumWidth(30);
    L->addWidget(WColorLabel[size_t(I)]);
    L->addWidget(WColorEdit[size_t(I)], 1);
    L->addWidget(WColorRemove[size_t(I)]);
    ColorsLayout->addWidget(WColorRow[size_t(I)]);
    WColorEdit[size_t(I)]->setAutoDefault(false);
    WColorRemove[size_t(I)]->setAutoDefault(false);
    // Each lambda captures its row index, so all seven rows share OnColorEdit and OnColorRemove.
    connect(WColorEdit[size_t(I)], &QPushButton::clicked, this, [this, I] { OnColorEdit(I); });
    connect(WColorRemove[size_t(I)], &QPushButton::clicked, this, [this, I] { OnColorRemove(I); });
  }
  // Stops past the seventh have no row; they are kept and drawn, and this line counts them.
  WCustomColorsMore = Named(new QLabel(WCustomColors), "WCustomColorsMore");
  WCustomColorsMore->setWordWrap(true);
  WCustomColorsMore->hide();
  ColorsLayout->addWidget(WCustomColorsMore);
  WCustomColorAdd = Named(new QPushButton(QStringLiteral("Добавить цвет"), WCustomColors), "WCustomColorAdd");
  WCustomColorAdd->setAutoDefault(false);
  ColorsLayout->addWidget(WCustomColorAdd);

  WCustomReverseValue = Named(new QCheckBox(QStringLiteral("Инверсия"), Panel), "WCustomReverseValue");
  auto* ShiftLabel = Named(new QLabel(QStringLiteral("Смещение"), Panel), "WCustomShiftLabel");
  WCustomShiftValue = Named(new QSlider(Qt::Horizontal, Panel), "WCustomShiftValue");
  // The slider works in hundredths of the gradient's shift. OnShiftChanged divides by 100, so
  // 10–210 covers 0.10–2.10; for example, 150 gives 1.5.
  WCustomShiftValue->setRange(10, 210);
  WCustomShiftValue->setTickInterval(20);
  WCustomShiftValue->setTickPosition(QSlider::TicksBelow);
  ShiftLabel->setBuddy(WCustomShiftValue);
  auto* AngleLabel = Named(new QLabel(QStringLiteral("Угол"), Panel), "WCustomAngleLabel");
  WCustomAngleValue = Named(new QSlider(Qt::Horizontal, Panel), "WCustomAngleValue");
  // The angle is in whole degrees and is passed to the gradient unchanged.
  WCustomAngleValue->setRange(0, 360);
  WCustomAngleValue->setTickInterval(30);
  WCustomAngleValue->setTickPosition(QSlider::TicksBelow);
  AngleLabel->setBuddy(WCustomAngleValue);
  WCustomSave = Named(new QPushButton(QStringLiteral("Сохранить в галерею"), Panel), "WCustomSave");
  WCustomSave->setAutoDefault(false);
  {
    auto* L = new QVBoxLayout(Panel);
    L->setContentsMargins(0, 0, 0, 0);
    L->addWidget(TypeLabel);
    L->addWidget(WCustomTypeValue);
    L->addWidget(WCustomColors);
    L->addWidget(WCustomReverseValue);
    L->addWidget(ShiftLabel);
    L->addWidget(WCustomShiftValue);
    L->addWidget(AngleLabel);
    L->addWidget(WCustomAngleValue);
    L->addStretch(1);
    L->addWidget(WCustomSave);
    auto* Layout = new QHBoxLayout(WCustom);
    Layout->addWidget(WCustomImage, 1);
    Layout->addWidget(Panel);
  }
  WPage->addTab(WCustom, QStringLiteral("Редактор"));

  QDialogButtonBox* Buttons = OkCancelButtons(this, QStringLiteral("ОК"), WOk, WCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(WPage, 1);
  Layout->addWidget(Buttons);
  resize(minimumSize());

  connect(WPage, &QTabWidget::currentChanged, this, &TWBrowserGradient::OnTabChanged);
  connect(WGalerryImages->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TWBrowserGradient::UpdateGalleryButtons);
  // A double-click accepts only when it has left a thumbnail selected.
  connect(WGalerryImages, &QAbstractItemView::doubleClicked, this, [this] {
    if (!WGalerryImages->SelectedFiles().isEmpty()) accept();
  });
  connect(WGalleryCreate, &QPushButton::clicked, this, &TWBrowserGradient::OnCreate);
  connect(WGalleryEdit, &QPushButton::clicked, this, &TWBrowserGradient::OnEdit);
  connect(WGalleryDelete, &QPushButton::clicked, this, &TWBrowserGradient::OnDelete);
  // activated fires only on the user's choice, not on setCurrentIndex, so LoadEditorControls never
  // counts as an edit through this list.
  connect(WCustomTypeValue, &QComboBox::activated, this, &TWBrowserGradient::OnStyleChanged);
  connect(WCustomShiftValue, &QSlider::valueChanged, this, &TWBrowserGradient::OnShiftChanged);
  connect(WCustomAngleValue, &QSlider::valueChanged, this, &TWBrowserGradient::OnAngleChanged);
  connect(WCustomReverseValue, &QCheckBox::toggled, this, &TWBrowserGradient::OnReverseChanged);
  connect(WCustomColorAdd, &QPushButton::clicked, this, &TWBrowserGradient::OnColorAdd);
  connect(WCustomSave, &QPushButton::clicked, this, &TWBrowserGradient::OnSave);

  // NameControls runs after LoadWindowTexts, so it builds the accessible names from the captions
  // and texts in the loaded language.
  LoadWindowTexts(this);
  NameControls();
}

TWBrowserGradient::~TWBrowserGradient() = default;

QString TWBrowserGradient::Text(const char* Name) const {
  const auto* A = findChild<QAction*>(QString::fromLatin1(Name), Qt::FindDirectChildrenOnly);
  // When no such action exists, the name itself is returned, so a message is never empty.
  return A ? A->text() : QString::fromLatin1(Name);
}

QString TWBrowserGradient::StyleCaption(int Style) const {
  // The caption comes from the style list, so it is in the loaded language. An index outside the
  // list gives an empty string.
  return Style >= 0 && Style < WCustomTypeValue->count() ? WCustomTypeValue->itemText(Style) : QString();
}

void TWBrowserGradient::NameControls() {
  // Names in the loaded language that the captions alone do not give: the stop buttons say which
  // stop they act on, the two views what they show.
  for (int I = 0; I < ColorRows; ++I) {
    const QString Row = WColorLabel[size_t(I)]->text();
    WColorEdit[size_t(I)]->setAccessibleName(Text("WTextColorEdit").arg(Row));
    WColorRemove[size_t(I)]->setAccessibleName(Text("WTextColorRemove").arg(Row));
  }
  WCustomImage->setAccessibleName(Text("WTextPreview"));
  WGalerryImages->setAccessibleName(WPage->tabText(WPage->indexOf(WGallery)));
  // The tab widget's own page stack is given the window's title as its name.
  if (auto* Stack = WPage->findChild<QStackedWidget*>()) Stack->setAccessibleName(windowTitle());
}

void TWBrowserGradient::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The dialog is centred only on shows the program starts, not on show events that come from the
  // window system.
  if (!Event->spontaneous()) CenterOverMainWindow(this);
  if (WOk->isEnabled()) WOk->setFocus();
}

// ------------------------------------------------------------------ run

void TWBrowserGradient::ExecuteShow(TGR32_Gradient& Gradient) {
  // Clearing FName means a save from this run creates a new gallery entry unless an entry is
  // opened with "Изменить".
  FName.clear();
  FSaved = true;
  FGradient->Assign(Gradient);
  LoadEditorControls();
  // This is called directly because reopening on the same tab emits no currentChanged, and the
  // tab's contents still have to be refreshed.
  OnTabChanged(WPage->currentIndex());
  if (exec() != QDialog::Accepted) return;
  // The caller's gradient is touched only on OK; Cancel leaves it exactly as it was passed in.
  Gradient.Assign(*FGradient);
}

void TWBrowserGradient::accept() {
  // On the gallery tab with nothing selected, or on the editor tab, OK hands over the working copy
  // as it stands.
  if (WPage->currentWidget() == WGallery) {
    const QString File = SelectedGradientFile();
    if (!File.isEmpty()) {
      TGR32_Gradient Chosen(nullptr);
      // A selected gradient that cannot be read shows a warning and keeps the dialog open, leaving
      // the working copy unchanged.
      if (!LoadOrWarn(File, Chosen)) return;
      FGradient->Assign(Chosen);
    }
  }
  QDialog::accept();
}

QString TWBrowserGradient::SelectedGradientFile() const {
  const QStringList Selected = WGalerryImages->SelectedFiles();
  if (Selected.isEmpty()) return {};
  // The user's copy of the same file name wins over the shipped one.
  const QString Preview = ManagerFolder().PathCollapse(GradientFolder + QFileInfo(Selected.first()).fileName(),
                                                       TManagerFolderFlag{mffBase, mffAdvance});
  // For example, a selected ".../Gradient/X.png" gives ".../Gradient/X.son". completeBaseName
  // drops only the last suffix, so "A.B.png" becomes "A.B.son".
  const QString Found = QFileInfo(Preview).isFile() ? Preview : Selected.first();
  const QFileInfo Info(Found);
  return Info.path() + QLatin1Char('/') + Info.completeBaseName() + SonExtension;
}

bool TWBrowserGradient::LoadOrWarn(const QString& File, TGR32_Gradient& Target) {
  if (Target.LoadSon(File)) return true;
  ShowWarning(this, QStringLiteral("%1\n%2").arg(Text("WTextLoadBad"), QDir::toNativeSeparators(File)));
  return false;
}

// ------------------------------------------------------------------ refresh

void TWBrowserGradient::OnTabChanged(int Index) {
  if (WPage->widget(Index) == WGallery)
    RefreshGallery();
  else
    RefreshEditor();
}

void TWBrowserGradient::RefreshGallery() {
  // OK stays enabled with nothing selected, and it then hands over the working copy; eventFilter
  // disables it after a press on empty space.
  WOk->setEnabled(true);
  QStringList Folders;
  ManagerFolder().EnumPath(Folders, GradientFolder, TManagerFolderFlag{mffBase, mffAdvance, mffRootFolder});
  // The view is cleared and then refilled from every folder in listed order, so a refresh never
  // duplicates entries.
  WGalerryImages->Clear();
  for (const QString& Folder : Folders) WGalerryImages->FillFromFolder(Folder);
  // Each gradient is spoken by its style; the file names are time stamps.
  for (int Row = 0; Row < WGalerryImages->Count(); ++Row) {
    const QFileInfo Info(WGalerryImages->FileAt(Row));
    TGR32_Gradient G(nullptr);
    // A preview whose ".son" is missing or unreadable, or whose style has no caption, keeps the
    // name the view gave it.
    if (G.LoadSon(Info.path() + QLatin1Char('/') + Info.completeBaseName() + SonExtension))
      if (const QString Caption = StyleCaption(int(G.Style())); !Caption.isEmpty())
        WGalerryImages->Model().SetName(Row, Caption);
  }
  // Nothing is preselected after a refresh, so the edit and delete buttons start disabled.
  WGalerryImages->clearSelection();
  WGalerryImages->setCurrentIndex({});
  UpdateGalleryButtons();
}

void TWBrowserGradient::UpdateGalleryButtons() {
  const QStringList Selected = WGalerryImages->SelectedFiles();
  // An item counts as the user's own when it lies outside the base data folder; shipped gradients
  // can only be chosen.
  const bool Own = !Selected.isEmpty() && !ManagerFolder().CheckPath(Selected.first(), TManagerFolderFlag{mffBase});
  WGalleryEdit->setEnabled(Own);
  WGalleryDelete->setEnabled(Own);
  // A selection only ever enables OK here; disabling it is left to eventFilter.
  if (!Selected.isEmpty()) WOk->setEnabled(true);
}

bool TWBrowserGradient::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == WGalerryImages->viewport() && Event->type() == QEvent::MouseButtonPress) {
    // A press on a thumbnail selects it; a press beside every thumbnail leaves no choice.
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    WOk->setEnabled(WGalerryImages->indexAt(Mouse->position().toPoint()).isValid());
  }
  // The press is passed on rather than consumed, so the view still selects the thumbnail under it.
  return QDialog::eventFilter(Watched, Event);
}

void TWBrowserGradient::LoadEditorControls() {
  // Without the blockers, these setters would fire the change slots, which would mark the copy
  // unsaved and write the rounded control values back into it.
  const QSignalBlocker B1(WCustomTypeValue), B2(WCustomShiftValue), B3(WCustomAngleValue), B4(WCustomReverseValue);
  const int Style = int(FGradient->Style());
  // A style outside the list's range leaves the list with no current item.
  WCustomTypeValue->setCurrentIndex(Style >= 0 && Style < GradientStyleCount ? Style : -1);
  // The shift is shown in hundredths and rounded; for example, 0.5 shows as 50. A value outside
  // 10–210 is clamped on the slider only, and the copy is left unchanged.
  WCustomShiftValue->setValue(int(std::nearbyint(FGradient->Shift() * 100)));
  WCustomAngleValue->setValue(int(std::nearbyint(FGradient->Angle())));
  WCustomReverseValue->setChecked(FGradient->Reverse());
}

void TWBrowserGradient::RefreshEditor() {
  WOk->setEnabled(true);
  // The controls only show the copy; it takes a control's value when the user changes that control.
  LoadEditorControls();
  const std::vector<TColor32>& Colors = FGradient->Colors();
  const int Count = int(Colors.size());
  for (int I = 0; I < ColorRows; ++I) {
    // Rows beyond the stop count are hidden; the row labels stay numbered 1–7.
    const bool Shown = I < Count;
    WColorRow[size_t(I)]->setVisible(Shown);
    if (!Shown) continue;
    WColorEdit[size_t(I)]->setIcon(QIcon(ColorGlyph(StopColor(Colors[size_t(I)]), 16)));
    // Remove stays disabled while only two stops remain, matching the guard in OnColorRemove.
    WColorRemove[size_t(I)]->setEnabled(Count > 2);
  }
  // For example, 9 stops show rows 1–7 and a line reporting 2 more.
  WCustomColorsMore->setVisible(Count > ColorRows);
  WCustomColorsMore->setText(Count > ColorRows ? Text("WTextColorsMore").arg(Count - ColorRows) : QString());
  // New stops can be added only while there are fewer stops than rows, so every stop made here has
  // a row.
  WCustomColorAdd->setEnabled(Count < ColorRows);
  // Save is available only after an edit, or after "Создать".
  WCustomSave->setEnabled(!FSaved);
  WCustomImage->update();
}

// ------------------------------------------------------------------ editor events

void TWBrowserGradient::Edited() {
  // Every user change to the copy passes through here, marking it unsaved and redrawing the
  // controls and the preview.
  FSaved = false;
  RefreshEditor();
}

void TWBrowserGradient::OnStyleChanged(int Index) {
  // The index is -1 when the list has no current item, which sets no style.
  if (Index < 0) return;
  FGradient->SetStyle(TGR32_GradientStyle(Index));
  Edited();
}

void TWBrowserGradient::OnShiftChanged(int Value) {
  FGradient->SetShift(float(Value) / 100.0f);
  Edited();
}

void TWBrowserGradient::OnAngleChanged(int Value) {
  FGradient->SetAngle(float(Value));
  Edited();
}

void TWBrowserGradient::OnReverseChanged(bool Checked) {
  FGradient->SetReverse(Checked);
  Edited();
}

void TWBrowserGradient::OnColorEdit(int Row) {
  // The whole list is copied, one stop is replaced and the list is set back. A cancelled picker or
  // an out-of-range row changes nothing.
  std::vector<TColor32> Colors = FGradient->Colors();
  if (Row < 0 || size_t(Row) >= Colors.size()) return;
  const std::optional<QColor> Chosen = ChooseColor(this, StopColor(Colors[size_t(Row)]));
  if (!Chosen) return;
  Colors[size_t(Row)] = OpaqueColor32(*Chosen);
  FGradient->SetColors(Colors);
  Edited();
}

void TWBrowserGradient::OnColorRemove(int Row) {
  // At least two stops are always kept.
  if (FGradient->Colors().size() <= 2) return;
  FGradient->RemoveColor(Row);
  Edited();
}

void TWBrowserGradient::OnColorAdd() {
  if (FGradient->Colors().size() >= size_t(ColorRows)) return;
  // AddColor's result is not needed, because RefreshEditor rereads the stops.
  static_cast<void>(FGradient->AddColor());
  Edited();
}

void TWBrowserGradient::OnSave() {
  QStringList Folders;
  // Only the first listed folder is written to. With none listed, Folders.value(0) is empty and
  // the save fails with no path shown.
  ManagerFolder().EnumPath(Folders, GradientFolder, TManagerFolderFlag{mffAdvance, mffOverride});
  const QString Folder = FolderNormalize(Folders.value(0));
  const auto Failed = [this](const QString& Why) {
    ShowWarning(this, QStringLiteral("%1\n%2").arg(Text("WTextSaveBad"), Why));
  };
  if (Folder.isEmpty()) return Failed(QString());
  if (!CreateFolder(Folder)) return Failed(QDir::toNativeSeparators(Folder));
  QString Title = FName;
  const bool New = Title.isEmpty();
  // An entry opened with "Изменить" keeps its name, so its two files are overwritten in place.
  if (New) {
    // A fresh time stamp that names no file of the folder yet.
    do {
      Title = UniqueTimeName();
    } while (QFileInfo::exists(Folder + Title + SonExtension) || QFileInfo::exists(Folder + Title + PngExtension));
  }
  const QString SonFile = Folder + Title + SonExtension;
  const QString PngFile = Folder + Title + PngExtension;
  // The gradient file first and the preview last: the gallery lists previews, so an entry appears
  // only once both are there.
  if (!FGradient->SaveSon(SonFile)) return Failed(QDir::toNativeSeparators(SonFile));
  QString Why;
  if (!WriteImageFile(PngFile, PreviewImage(*FGradient, PreviewSize, PreviewSize), TImageWriteOptions{}, &Why)) {
    // Only a new entry's ".son" is removed, so a failed first save leaves no half-entry in the
    // folder.
    if (New) static_cast<void>(DeleteFile(SonFile));
    return Failed(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(PngFile), Why));
  }
  FSaved = true;
  WCustomSave->setEnabled(false);
  // Switching tabs refreshes the gallery through OnTabChanged; if the gallery tab is already
  // current, no signal fires, so it is refreshed here instead.
  if (WPage->currentWidget() == WGallery)
    RefreshGallery();
  else
    WPage->setCurrentWidget(WGallery);
}

// ------------------------------------------------------------------ gallery events

void TWBrowserGradient::OnCreate() {
  // The gradient now on the working copy becomes the start of a new entry, with Save enabled. The
  // tab switch refreshes the editor through OnTabChanged.
  FName.clear();
  FSaved = false;
  WPage->setCurrentWidget(WCustom);
}

void TWBrowserGradient::OnEdit() {
  const QString File = SelectedGradientFile();
  // Shipped gradients are refused here as well, even though the button is disabled for them.
  if (File.isEmpty() || ManagerFolder().CheckPath(File, TManagerFolderFlag{mffBase})) return;
  TGR32_Gradient Chosen(nullptr);
  if (!LoadOrWarn(File, Chosen)) return;
  FGradient->Assign(Chosen);
  FSaved = true;
  // Keeping the base name makes the next save overwrite this entry's files.
  FName = QFileInfo(File).completeBaseName();
  WPage->setCurrentWidget(WCustom);
}

void TWBrowserGradient::OnDelete() {
  const QString File = SelectedGradientFile();
  if (File.isEmpty() || ManagerFolder().CheckPath(File, TManagerFolderFlag{mffBase})) return;
  const QFileInfo Info(File);
  const QString Png = Info.path() + QLatin1Char('/') + Info.completeBaseName() + PngExtension;
  // The preview is deleted only after the ".son" has been deleted. If the first deletion fails,
  // the preview is not attempted, and the warning names the ".son" file.
  if (!DeleteFile(File) || !DeleteFile(Png)) {
    ShowWarning(this, QStringLiteral("%1\n%2").arg(Text("WTextDeleteBad"), QDir::toNativeSeparators(File)));
    return;
  }
  RefreshGallery();
}

}  // namespace mozaro::app
