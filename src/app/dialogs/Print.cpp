// The print dialog: settings, the one-sheet preview, printing through CUPS and saving layouts.
#include "app/dialogs/Print.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "app/toolkit/EnterInFields.h"
#include "app/toolkit/MessageBox.h"
#include "app/toolkit/Messages.h"
#include "app/toolkit/NumberText.h"
#include "app/toolkit/Placement.h"
#include "app/toolkit/ProgressBar.h"
#include "app/toolkit/Settings.h"
#include "app/toolkit/WindowTexts.h"
#include "catalogues/CatalogueFiles.h"
#include "components/QvoUtils.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "export/SheetWriters.h"
#include "raster/Rounding.h"
#include "storage/TManagerFolder.h"

namespace mozaro::app {

namespace {

constexpr TGR32_PageFormatUnits Mm = TGR32_PageFormatUnits::pfuMm;
constexpr TGR32_PageFormatUnits Inch = TGR32_PageFormatUnits::pfuInch;
const float StandardDpis[] = {72, 96, 300, 600};
// Default file suffixes, indexed by filter number minus one (PDF, TIFF, PNG, JPG). This order must
// match the name filters built in SaveAsFormat and the Filter values 1 to 4 of the save menu.
const char* const DefaultExtensions[] = {"pdf", "tif", "png", "jpg"};

/// Millimetres and inches into each other (the resolution does not matter between lengths).
double Convert(TGR32_PageFormatUnits From, TGR32_PageFormatUnits To, double Value) {
  // Any two units that differ are treated as mm and inch. Converting from Mm divides by 25.4, and
  // anything else multiplies. Example: 25.4 mm gives 1 inch, and 2 inches give 50.8 mm.
  if (From == To) return Value;
  return From == Mm ? Value / 25.4 : Value * 25.4;
}

/// An information box (WMessage) under the program's title.
void Inform(QWidget* Parent, const QString& Text) {
  // Plain text, so an error message is shown literally and never taken as rich text.
  QMessageBox Box(QMessageBox::Information, Msg(u"LANG_MAIN_CAPTION"), Text, QMessageBox::Ok, Parent);
  Box.setObjectName(QStringLiteral("WMessage"));
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

/// A decimal field of the dialog: two decimals shown with the decimal comma, "," and "." both accepted.
class TDecimalSpin : public QDoubleSpinBox {
 public:
  explicit TDecimalSpin(QWidget* Parent) : QDoubleSpinBox(Parent) {
    setDecimals(2);
    // Margins later get a higher minimum from SyncFields; the upper bound stays 1000 in either
    // unit.
    setRange(0, 1000);
    setSingleStep(1);
    // Without keyboard tracking, valueChanged fires only on Enter or when focus leaves, so typing
    // "12" does not start two rebuilds for "1" and "12".
    setKeyboardTracking(false);
  }
  QString textFromValue(double Value) const override { return FormatNumber(Value, decimals()); }
  // A text that ParseNumber cannot read keeps the current value instead of jumping to zero.
  double valueFromText(const QString& Text) const override { return ParseNumber(Text).value_or(value()); }
  // Empty or not yet readable text is Intermediate so typing can go on. Any character other than a
  // digit, comma or dot is refused at once. A readable value outside the range stays Intermediate
  // and is fixed up by the spin box when committed.
  QValidator::State validate(QString& Text, int&) const override {
    const QString T = Text.trimmed();
    if (T.isEmpty()) return QValidator::Intermediate;
    for (const QChar C : T)
      if (!C.isDigit() && C != u',' && C != u'.') return QValidator::Invalid;
    const auto V = ParseNumber(T);
    if (!V) return QValidator::Intermediate;
    return *V >= minimum() && *V <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
};

/// The printer's sheets, one printer page each, drawn at their natural size for the layout's resolution at
/// the top-left of the printable area.
class TPrinterSheetSink : public TPrintSheetSink {
 public:
  // Only a reference is kept: the QPrinter must outlive the sink.
  explicit TPrinterSheetSink(QPrinter& Printer) : FPrinter(Printer) {}
  // The layout and the sheet count are ignored here. Only the resolution is kept, for scaling each
  // sheet. QPainter::begin on the printer is what opens the job.
  bool Begin(const TPrintSheetLayout&, int32_t, float Dpi) override {
    FDpi = Dpi;
    if (!FPainter.begin(&FPrinter)) return Fail(QStringLiteral("the printer did not accept the job"));
    // The job reaches CUPS as a PDF: keep the sheets lossless instead of the JPEG Qt would choose.
    FPainter.setRenderHint(QPainter::LosslessImageRendering, true);
    return true;
  }
  bool AddSheet(const TBitmap32& Sheet, int32_t Index) override {
    // The first sheet goes on the page opened by begin; each later sheet asks for a new page
    // first.
    if (Index > 0 && !FPrinter.newPage()) return Fail(QStringLiteral("the printer refused a new page"));
    const QImage Image = ToRgb24(Sheet, FDpi);
    // K turns sheet pixels into printer device pixels, keeping the physical size. Example: a 300
    // dpi sheet 2480 px wide on a 1200 dpi printer gives K = 4, so it is drawn 9920 device pixels
    // wide.
    const double K = FPrinter.resolution() / double(FDpi);
    FPainter.drawImage(QRectF(0, 0, Image.width() * K, Image.height() * K), Image);
    // The error state is checked after every sheet, so the sheet builder can stop at the first
    // failure.
    return FPrinter.printerState() != QPrinter::Error ? true : Fail(QStringLiteral("the printer reported an error"));
  }
  bool End() override {
    // end() finishes and sends the job; a failed end or an error state afterwards both count as
    // failure.
    if (!FPainter.end() || FPrinter.printerState() == QPrinter::Error)
      return Fail(QStringLiteral("the print job could not be completed"));
    return true;
  }

 private:
  QPrinter& FPrinter;
  QPainter FPainter;
  // Used only until Begin stores the layout's resolution.
  float FDpi = 300;
};

}  // namespace

// ---------------------------------------------------------------- preview area

/// The preview area: one sheet centred and scaled to fit on grey; another sheet slides in over 200 ms.
class TWPrintPreview : public QWidget {
 public:
  // The animation runs T from 0 to 1 and repaints on each step. When it finishes, the outgoing
  // sheet is dropped, so painting returns to a single sheet.
  explicit TWPrintPreview(QWidget* Parent) : QWidget(Parent), FSlide(new QVariantAnimation(this)) {
    setMinimumSize(320, 320);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FSlide->setDuration(TWPrint::SlideDuration);
    FSlide->setStartValue(0.0);
    FSlide->setEndValue(1.0);
    connect(FSlide, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(FSlide, &QVariantAnimation::finished, this, [this] {
      FOld = QImage();
      update();
    });
  }
  /// Shows Sheet; Direction +1 pushes it in upwards (forward), -1 downwards (back), 0 without a slide.
  void SetSheet(const QImage& Sheet, int Direction) {
    // A running slide is cut short. The sheet on screen at that moment becomes the outgoing one,
    // and a new slide starts from T = 0.
    FSlide->stop();
    // No slide while the widget is hidden (the first build before the dialog shows) or when
    // Direction is 0. FOld then stays null and nothing animates.
    FOld = Direction != 0 && isVisible() ? FSheet : QImage();
    FSheet = Sheet;
    FDirection = Direction;
    if (!FOld.isNull()) FSlide->start();
    update();
  }
  // The progress panel floats over the preview outside any layout; resizeEvent keeps it centred.
  QWidget* Panel = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter P(this);
    P.fillRect(rect(), QColor(128, 128, 128));
    P.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without an outgoing sheet, T is 1, which puts the current sheet at offset 0.
    const double T = FOld.isNull() ? 1.0 : FSlide->currentValue().toDouble();
    const int H = height();
    // Example: forward (+1), H = 400, T = 0.25. The old sheet sits at -100, moving up, and the new
    // one at +300, rising from below. At T = 1 the new sheet is at 0 and the old one a full height
    // above.
    if (!FOld.isNull()) Draw(P, FOld, int(std::lround(-FDirection * T * H)));
    Draw(P, FSheet, int(std::lround(FDirection * (1 - T) * H)));
  }
  void resizeEvent(QResizeEvent*) override {
    // Centring is redone on each resize because the panel is a plain child of the preview, not
    // laid out.
    if (Panel) Panel->move((width() - Panel->width()) / 2, (height() - Panel->height()) / 2);
  }

 private:
  void Draw(QPainter& P, const QImage& Image, int OffsetY) const {
    if (Image.isNull()) return;
    const QRect Room = rect().adjusted(8, 8, -8, -8);
    // The image is fitted into the room with an 8 px border, keeping its aspect. Example: a
    // 2480x3508 sheet in a 384x484 room becomes 342x484 and is centred with 21 px on each side.
    const QSize Size = Image.size().scaled(Room.size(), Qt::KeepAspectRatio);
    const QRect Target(Room.left() + (Room.width() - Size.width()) / 2,
                       Room.top() + (Room.height() - Size.height()) / 2 + OffsetY, Size.width(), Size.height());
    // A translucent shadow 3 px to the right and below, painted before the sheet so the sheet
    // covers most of it.
    P.fillRect(Target.translated(3, 3), QColor(0, 0, 0, 60));
    P.drawImage(Target, Image);
  }

  // The sheet currently shown; FOld is the outgoing one, set only while a slide runs.
  QImage FSheet;
  QImage FOld;
  // Sign of the slide: +1 forward, -1 back, 0 none.
  int FDirection = 0;
  QVariantAnimation* FSlide;
};

// ---------------------------------------------------------------- construction

TWPrint::TWPrint(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("WPrint"));
  setWindowTitle(QStringLiteral("Печать"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  // The order matters. Controls and their object names must exist before LoadWindowTexts replaces
  // their texts by name, and NameControls reads the texts just loaded.
  BuildControls();
  KeepEnterInFields(this);
  LoadWindowTexts(this);
  NameControls();
  // The unit labels beside the second and third fields copy the unit box's caption after
  // translation.
  Label8->setText(WUnits->currentText());
  Label9->setText(WUnits->currentText());
  // No sheets exist yet, so this shows a count of 0 with the page edit and both arrows disabled.
  UpdateNavigation();
}

TWPrint::~TWPrint() {
  // QDialog's destructor hides the window, which ends the editing of a focused field (the sheet number
  // applies itself on that): no slot may run on the dialog's members after they are gone.
  for (QObject* Child : findChildren<QObject*>()) Child->disconnect(this);
}

// Each widget gets an object name, because window texts, accessible names and the hidden message
// labels are all looked up by those names.
void TWPrint::BuildControls() {
  // A control without a caption of its own gets a hint; NameControls names it after the hint.
  auto Named = [](QWidget* W, const char* Name, const QString& Hint = {}) {
    W->setObjectName(QString::fromLatin1(Name));
    if (!Hint.isEmpty()) W->setToolTip(Hint);
    return W;
  };
  // The buddy ties a caption to its control; NameControls later derives the control's accessible
  // name from it.
  auto NewLabel = [&](const char* Name, const QString& Text, QWidget* Buddy) {
    auto* L = new QLabel(Text, this);
    L->setObjectName(QString::fromLatin1(Name));
    if (Buddy) L->setBuddy(Buddy);
    return L;
  };

  // The printer.
  PrintersBox = new QComboBox(this);
  Named(PrintersBox, "PrintersBox");
  PrintersBox->setIconSize(QSize(24, 24));
  PrintersBox->setMinimumContentsLength(18);
  auto* PrinterGroup = new QGroupBox(this);
  PrinterGroup->setObjectName(QStringLiteral("PrinterGroup"));
  auto* PrinterForm = new QFormLayout(PrinterGroup);
  PrinterForm->addRow(NewLabel("Label1", QStringLiteral("Принтер:"), PrintersBox), PrintersBox);

  // The paper.
  FormatsBox = new QComboBox(this);
  Named(FormatsBox, "FormatsBox");
  DpiBox = new QComboBox(this);
  Named(DpiBox, "DpiBox");
  OrientationBox = new QComboBox(this);
  Named(OrientationBox, "OrientationBox");
  // Index 0 is landscape and 1 is portrait. Prepare and Settings rely on this order.
  OrientationBox->addItems({QStringLiteral("Альбомная"), QStringLiteral("Книжная")});
  WManagerPreset1 = new QPushButton(QStringLiteral("Редактор форматов"), this);
  Named(WManagerPreset1, "WManagerPreset1");
  auto* PaperGroup = new QGroupBox(QStringLiteral("Бумага:"), this);
  PaperGroup->setObjectName(QStringLiteral("PaperGroup"));
  auto* PaperForm = new QFormLayout(PaperGroup);
  PaperForm->addRow(NewLabel("Label2", QStringLiteral("Формат:"), FormatsBox), FormatsBox);
  PaperForm->addRow(NewLabel("Label3", QStringLiteral("Разрешение:"), DpiBox), DpiBox);
  PaperForm->addRow(NewLabel("Label4", QStringLiteral("Ориентация:"), OrientationBox), OrientationBox);
  PaperForm->addRow(WManagerPreset1);

  // The copies.
  CalendarsEdit = new QSpinBox(this);
  Named(CalendarsEdit, "CalendarsEdit");
  // The number of copies to lay out as cells on the sheets. The printer itself is always set to
  // one copy.
  CalendarsEdit->setRange(1, 100);
  CalendarsEdit->setValue(1);
  CalendarsEdit->setKeyboardTracking(false);
  MarkersBox = new QComboBox(this);
  Named(MarkersBox, "MarkersBox");
  // The item order must match the TPrintCropMarks values 0 to 3, because Settings and
  // DrawPreviewSheet cast the index.
  MarkersBox->addItems({QStringLiteral("Нет"), QStringLiteral("Обычные"), QStringLiteral("Крестики"),
                        QStringLiteral("Линии")});
  MarkersBox->setCurrentIndex(1);
  auto* CopiesGroup = new QGroupBox(QStringLiteral("Копии:"), this);
  CopiesGroup->setObjectName(QStringLiteral("CopiesGroup"));
  auto* CopiesForm = new QFormLayout(CopiesGroup);
  CopiesForm->addRow(NewLabel("Label5", QStringLiteral("Количество:"), CalendarsEdit), CalendarsEdit);
  CopiesForm->addRow(NewLabel("Label6", QStringLiteral("Маркеры обрезки:"), MarkersBox), MarkersBox);

  // The margins and the spacing.
  FieldEdit1 = new TDecimalSpin(this);
  Named(FieldEdit1, "FieldEdit1");
  FieldEdit2 = new TDecimalSpin(this);
  Named(FieldEdit2, "FieldEdit2");
  FieldEdit3 = new TDecimalSpin(this);
  Named(FieldEdit3, "FieldEdit3");
  // This runs before the valueChanged connections below exist, so it changes only what the field
  // shows, not FExactMm.
  FieldEdit3->setValue(5);
  WUnits = new QComboBox(this);
  Named(WUnits, "WUnits", QStringLiteral("Единицы"));
  // Index 0 is millimetres and 1 is inches; UnitsChanged maps index 1 to Inch.
  WUnits->addItems({QStringLiteral("мм"), QStringLiteral("дюймы")});
  Label8 = new QLabel(this);
  Label8->setObjectName(QStringLiteral("Label8"));
  Label9 = new QLabel(this);
  Label9->setObjectName(QStringLiteral("Label9"));
  auto* FieldsGroup = new QGroupBox(QStringLiteral("Поля:"), this);
  FieldsGroup->setObjectName(QStringLiteral("FieldsGroup"));
  auto* FieldsForm = new QGridLayout(FieldsGroup);
  FieldsForm->addWidget(NewLabel("Label10", QStringLiteral("По горизонтали:"), FieldEdit1), 0, 0);
  FieldsForm->addWidget(FieldEdit1, 0, 1);
  FieldsForm->addWidget(WUnits, 0, 2);
  FieldsForm->addWidget(NewLabel("Label11", QStringLiteral("По вертикали:"), FieldEdit2), 1, 0);
  FieldsForm->addWidget(FieldEdit2, 1, 1);
  FieldsForm->addWidget(Label8, 1, 2);
  FieldsForm->addWidget(NewLabel("Label12", QStringLiteral("Отступ:"), FieldEdit3), 2, 0);
  FieldsForm->addWidget(FieldEdit3, 2, 1);
  FieldsForm->addWidget(Label9, 2, 2);
  FieldsForm->setColumnStretch(1, 1);

  auto* SettingsColumn = new QVBoxLayout;
  SettingsColumn->addWidget(PrinterGroup);
  SettingsColumn->addWidget(PaperGroup);
  SettingsColumn->addWidget(CopiesGroup);
  SettingsColumn->addWidget(FieldsGroup);
  SettingsColumn->addStretch(1);

  // The preview with its navigation.
  Image32 = new TWPrintPreview(this);
  Named(Image32, "Image32", QStringLiteral("Предварительный просмотр"));
  // The panel is a child of the preview so it covers the picture while a build runs.
  ProgressPanel = new QFrame(Image32);
  ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
  static_cast<QFrame*>(ProgressPanel)->setFrameShape(QFrame::StyledPanel);
  ProgressPanel->setAutoFillBackground(true);
  auto* Wait = new QLabel(QStringLiteral("Пожалуйста, подождите..."), ProgressPanel);
  Wait->setObjectName(QStringLiteral("ProgressLabel"));
  Wait->setAlignment(Qt::AlignCenter);
  auto* Spinner = new QProgressBar(ProgressPanel);
  Spinner->setObjectName(QStringLiteral("ProgressAnimation"));
  // A 0..0 range turns the progress bar into a busy indicator with no percentage.
  Spinner->setRange(0, 0);
  Spinner->setTextVisible(false);
  auto* PanelLayout = new QVBoxLayout(ProgressPanel);
  PanelLayout->addWidget(Wait);
  PanelLayout->addWidget(Spinner);
  ProgressPanel->resize(240, 72);
  // Shown only by SetBusy during a build.
  ProgressPanel->hide();
  Image32->Panel = ProgressPanel;

  BackPageButton = new QToolButton(this);
  Named(BackPageButton, "BackPageButton", QStringLiteral("Предыдущий лист"));
  BackPageButton->setArrowType(Qt::LeftArrow);
  NextPageButton = new QToolButton(this);
  Named(NextPageButton, "NextPageButton", QStringLiteral("Следующий лист"));
  NextPageButton->setArrowType(Qt::RightArrow);
  // The typed number is applied on editingFinished by ApplyPageNumber.
  PageNumberEdit = new QLineEdit(this);
  Named(PageNumberEdit, "PageNumberEdit", QStringLiteral("Номер листа"));
  PageNumberEdit->setFixedWidth(48);
  PageNumberEdit->setAlignment(Qt::AlignCenter);
  PageNumberLabel = new QLabel(this);
  PageNumberLabel->setObjectName(QStringLiteral("PageNumberLabel"));
  auto* Navigation = new QHBoxLayout;
  Navigation->addStretch(1);
  Navigation->addWidget(BackPageButton);
  Navigation->addWidget(PageNumberEdit);
  Navigation->addWidget(PageNumberLabel);
  Navigation->addWidget(NextPageButton);
  Navigation->addStretch(1);

  // Shown when the layout reports that the collage was resized to fit and no error is pending.
  WarningPanel = new QLabel(QStringLiteral("Предупреждение: Размер коллажа изменен для умещения его на листе."), this);
  WarningPanel->setObjectName(QStringLiteral("WarningPanel"));
  WarningPanel->setWordWrap(true);
  WarningPanel->setStyleSheet(QStringLiteral("color: #a05000;"));
  WarningPanel->hide();
  // Shows FLayoutError and is hidden whenever that text is empty.
  WLayoutError = new QLabel(this);
  WLayoutError->setObjectName(QStringLiteral("WLayoutError"));
  WLayoutError->setWordWrap(true);
  WLayoutError->setStyleSheet(QStringLiteral("color: #b00000;"));
  WLayoutError->hide();

  auto* Preview = new QVBoxLayout;
  Preview->addWidget(Image32, 1);
  Preview->addLayout(Navigation);
  Preview->addWidget(WarningPanel);
  Preview->addWidget(WLayoutError);

  // Texts of the dialog's own messages, translated with the window.
  struct TText {
    const char* Name;
    const char16_t* Text;
  };
  // Message texts are kept in hidden labels so LoadWindowTexts translates them together with the
  // window; Text() reads them back by name.
  static const TText Texts[] = {
      {"WTextNoRoom", u"Поля не оставляют места для коллажа на листе. Уменьшите поля."},
      {"WTextNoLayout", u"Макет не удается построить:"},
      {"WTextChoosePrinter", u"Выберите принтер в списке."},
      {"WTextMorePages",
       u"Непечатаемые поля принтера занимают часть листа: будет напечатано листов: %1 (в просмотре: %2). "
       u"Продолжить?"},
      {"WTextPrintFailed", u"Не удалось напечатать:"},
      {"WTextPaperFailed", u"Принтер не принимает выбранный формат бумаги."},
      {"WTextSaveFailed", u"Не удалось сохранить макет:"},
      {"WTextReplace", u"Файл уже существует. Заменить его?"},
      {"WTextNoEditor", u"Редактор форматов недоступен."},
      {"WTextFilterPdf", u"Файлы PDF"},
      {"WTextFilterTiff", u"Файлы TIFF"},
      {"WTextFilterPng", u"Файлы PNG"},
      {"WTextFilterJpg", u"Файлы JPG"},
  };
  for (const TText& T : Texts) {
    auto* L = new QLabel(QString::fromUtf16(T.Text), this);
    L->setObjectName(QString::fromLatin1(T.Name));
    // These labels are never shown or placed in a layout; they only carry text.
    L->hide();
  }

  // The buttons.
  SaveAsButton = new QPushButton(QStringLiteral("Сохранить макет как..."), this);
  Named(SaveAsButton, "SaveAsButton");
  WSaveAsPopup = new QMenu(this);
  WSaveAsPopup->setObjectName(QStringLiteral("WSaveAsPopup"));
  struct TItem {
    const char* Name;
    const char16_t* Caption;
    int Filter;
    int Quality;
  };
  // Filter is the 1-based filter and suffix number. Quality matters only for JPEG, and 0 makes
  // SaveAsFormat pass 90.
  static const TItem Items[] = {
      {"SavePDFItem", u"Файл в формате PDF", 1, 0},
      {"SaveTIFFItem", u"Файл в формате TIFF", 2, 0},
      {"SavePNGItem", u"Файлы PNG", 3, 0},
      {"SaveJPGItem1", u"Файлы JPEG (качество 100%)", 4, 100},
      {"SaveJPGItem2", u"Файлы JPEG (качество 90%)", 4, 90},
      {"SaveJPGItem3", u"Файлы JPEG (качество 80%)", 4, 80},
      {"SaveJPGItem4", u"Файлы JPEG (качество 65%)", 4, 65},
  };
  for (const TItem& I : Items) {
    QAction* A = WSaveAsPopup->addAction(QString::fromUtf16(I.Caption));
    A->setObjectName(QString::fromLatin1(I.Name));
    // Copied into the lambda because Items is iterated by reference.
    const int Filter = I.Filter, Quality = I.Quality;
    connect(A, &QAction::triggered, this, [this, Filter, Quality] { SaveAsFormat(Filter, Quality); });
  }
  connect(SaveAsButton, &QPushButton::clicked, this, [this] {
    // The menu does not open during a build; it pops up just under the button.
    if (!FBuilding) WSaveAsPopup->exec(SaveAsButton->mapToGlobal(QPoint(0, SaveAsButton->height())));
  });
  PrintButton = new QPushButton(QStringLiteral("Печать"), this);
  Named(PrintButton, "PrintButton");
  PrintButton->setDefault(true);
  // Disabled until a build produces at least one sheet without error.
  PrintButton->setEnabled(false);
  CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
  Named(CancelButton, "CancelButton");
  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(SaveAsButton);
  Buttons->addStretch(1);
  Buttons->addWidget(PrintButton);
  Buttons->addWidget(CancelButton);

  auto* Body = new QHBoxLayout;
  Body->addLayout(SettingsColumn);
  Body->addLayout(Preview, 1);
  auto* Main = new QVBoxLayout(this);
  Main->addLayout(Body, 1);
  Main->addLayout(Buttons);
  resize(900, 640);

  // A single-shot timer merges quick setting changes. Each ChangeSettings restarts it, so only the
  // last change within RebuildDelay leads to a rebuild.
  PreviewTimer = new QTimer(this);
  PreviewTimer->setObjectName(QStringLiteral("PreviewTimer"));
  PreviewTimer->setSingleShot(true);
  PreviewTimer->setInterval(RebuildDelay);
  connect(PreviewTimer, &QTimer::timeout, this, &TWPrint::RebuildPreview);

  // A new printer means new unprintable borders, which PrinterChanged measures before scheduling a
  // rebuild.
  connect(PrintersBox, &QComboBox::currentIndexChanged, this, [this] { PrinterChanged(); });
  for (QComboBox* Box : {FormatsBox, DpiBox, OrientationBox, MarkersBox})
    connect(Box, &QComboBox::currentIndexChanged, this, [this] { ChangeSettings(); });
  // Orientation is connected a second time because the printer's borders depend on it; both
  // handlers only restart the timer, so one rebuild follows.
  connect(OrientationBox, &QComboBox::currentIndexChanged, this, [this] { PrinterChanged(); });
  connect(CalendarsEdit, &QSpinBox::valueChanged, this, [this] { ChangeSettings(); });
  QDoubleSpinBox* Fields[3] = {FieldEdit1, FieldEdit2, FieldEdit3};
  for (int I = 0; I < 3; ++I)
    connect(Fields[I], &QDoubleSpinBox::valueChanged, this, [this, I] { FieldEdited(I); });
  connect(WUnits, &QComboBox::currentIndexChanged, this, [this] { UnitsChanged(); });
  connect(WManagerPreset1, &QPushButton::clicked, this, [this] { RunPresetEditor(); });
  // ShowSheet clamps the index, so pressing past either end does nothing.
  connect(BackPageButton, &QToolButton::clicked, this, [this] { ShowSheet(FShown - 1); });
  connect(NextPageButton, &QToolButton::clicked, this, [this] { ShowSheet(FShown + 1); });
  connect(PageNumberEdit, &QLineEdit::editingFinished, this, [this] { ApplyPageNumber(); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintSheets(); });
  connect(CancelButton, &QPushButton::clicked, this, &TWPrint::reject);
}

void TWPrint::NameControls() {
  // From the texts just loaded, so a screen reader speaks the language the window shows.
  for (QLabel* L : findChildren<QLabel*>())
    if (QWidget* Buddy = L->buddy()) Buddy->setAccessibleName(L->text().chopped(L->text().endsWith(u':') ? 1 : 0));
  // Controls without a caption of their own take their tooltip as their accessible name.
  for (QWidget* W : std::initializer_list<QWidget*>{Image32, BackPageButton, NextPageButton, PageNumberEdit, WUnits})
    W->setAccessibleName(W->toolTip());
  // The busy indicator is named after the wait label; both are created together in BuildControls.
  if (auto* Spinner = findChild<QProgressBar*>(QStringLiteral("ProgressAnimation")))
    Spinner->setAccessibleName(findChild<QLabel*>(QStringLiteral("ProgressLabel"))->text());
}

QString TWPrint::Text(const char* LabelName) const {
  const auto* L = findChild<QLabel*>(QString::fromLatin1(LabelName));
  // An unknown label name yields an empty string.
  return L ? L->text() : QString();
}

// ---------------------------------------------------------------- opening

bool TWPrint::Prepare(TGR32_CoreProject& Project) {
  FProject = &Project;
  FPage = Project.ActivePage();
  // Without an active page there is nothing to lay out, and the dialog is not shown.
  if (!FPage) return false;

  // A failed load only warns. The format list may then be empty, and the first build reports a
  // layout error instead of crashing.
  if (!FPresets.LoadSon(UserCatalogueFile(LanguageFileName(PrintPresetFileName))))
    qWarning("print presets: %s", qPrintable(FPresets.LastError()));
  FillFormats(StartPreset());
  FillDpi(FPage->PageFormat().Quality());
  const TPoint Own = FPage->PageFormat().OriginalSize();
  {
    // Blocked so that setting the orientation from the page does not schedule work before the
    // printers are listed; FillPrinters schedules it afterwards.
    const QSignalBlocker Block(OrientationBox);
    // A page wider than tall starts in landscape (0); a square page counts as portrait.
    OrientationBox->setCurrentIndex(Own.X > Own.Y ? 0 : 1);
  }
  FillPrinters();
  PrintButton->setEnabled(false);
  // The first build waits for the timer, so it runs once exec has started the event loop.
  PreviewTimer->start();
  return true;
}

bool TWPrint::ExecuteShow(TGR32_CoreProject& Project) {
  if (!Prepare(Project)) return false;
  // True only when the dialog was accepted, which happens only after a successful print; saving a
  // layout keeps it open.
  return exec() == QDialog::Accepted;
}

int TWPrint::StartPreset() const {
  // The page's own paper first, in either orientation: an A4 page starts on A4.
  const TGR32_PageFormat& Own = FPage->PageFormat();
  // A resolution of 0 or less is taken as 300 for the conversion to millimetres.
  const float OwnDpi = Own.Quality() > 0 ? Own.Quality() : 300;
  const double OwnW = UnitsConvert(Own.Units(), Mm, OwnDpi, Own.Width());
  const double OwnH = UnitsConvert(Own.Units(), Mm, OwnDpi, Own.Height());
  const TManagerPresetList<TManagerPagePreset>& Pages = FPresets.Page();
  for (int I = 0; I < Pages.Count(); ++I) {
    TGR32_PageFormat Paper;
    if (!Pages.Items(I).ReadPageFormat(Paper)) continue;
    const float Dpi = Paper.Quality() > 0 ? Paper.Quality() : 300;
    const double W = UnitsConvert(Paper.Units(), Mm, Dpi, Paper.Width());
    const double H = UnitsConvert(Paper.Units(), Mm, Dpi, Paper.Height());
    const auto Near = [](double A, double B) { return std::abs(A - B) <= PaperMatchMm; };
    // The paper matches in either orientation within PaperMatchMm. Example: a 297x210 mm page
    // matches a 210x297 mm preset.
    if ((Near(W, OwnW) && Near(H, OwnH)) || (Near(W, OwnH) && Near(H, OwnW))) return I;
  }
  // Else the paper printed on or saved last.
  const QString Last = RegReadString(QString::fromLatin1(LastPresetValue), QString());
  for (int I = 0; I < Pages.Count(); ++I)
    if (!Last.isEmpty() && Pages.Items(I).Caption() == Last) return I;
  // Falls back to the first preset; FillFormats turns 0 into -1 when the list is empty.
  return 0;
}

void TWPrint::RememberPreset() const {
  const int Index = FormatsBox->currentIndex();
  // The caption is stored, not the index, so StartPreset can still find it after presets are
  // reordered.
  if (Index >= 0 && Index < FPresets.Page().Count())
    RegWriteString(QString::fromLatin1(LastPresetValue), FPresets.Page().Items(Index).Caption());
}

void TWPrint::FillFormats(int Select) {
  // Blocked so refilling does not schedule a rebuild; every caller schedules its own.
  const QSignalBlocker Block(FormatsBox);
  FormatsBox->clear();
  for (const TManagerPagePreset& P : FPresets.Page()) FormatsBox->addItem(P.Caption());
  // A selection out of range falls back to 0, or to -1 when there are no presets.
  FormatsBox->setCurrentIndex(Select >= 0 && Select < FormatsBox->count() ? Select : FormatsBox->count() > 0 ? 0 : -1);
}

void TWPrint::FillDpi(float PageDpi) {
  // The page's own resolution is offered too when it is none of the standard ones, so the list always has
  // a choice and the layout can be built.
  const int Own = int(std::nearbyint(PageDpi));
  std::vector<int> Values(std::begin(StandardDpis), std::end(StandardDpis));
  if (Own >= int(MinExportDpi) && Own <= int(MaxExportDpi) && std::find(Values.begin(), Values.end(), Own) == Values.end())
    Values.insert(std::upper_bound(Values.begin(), Values.end(), Own), Own);
  const QSignalBlocker Block(DpiBox);
  DpiBox->clear();
  // The item data holds the integer resolution that Settings reads.
  for (const int V : Values) DpiBox->addItem(QStringLiteral("%1 dpi").arg(V), V);
  const int Index = DpiBox->findData(Own);
  DpiBox->setCurrentIndex(Index >= 0 ? Index : DpiBox->findData(300));
}

void TWPrint::FillPrinters() {
  const QString IconFile = ManagerFolder().PathCollapse(
      FolderNormalize(RegReadString(QStringLiteral("Icon"), QStringLiteral("Icon/Standart"))) +
          QStringLiteral("Common/Print.png"),
      TManagerFolderFlag{mffBase});
  // The theme's printer icon is used first, with the icon file from the configured folder as the
  // fallback.
  const QIcon Icon = QIcon::fromTheme(QStringLiteral("printer"), QIcon(IconFile));
  const QSignalBlocker Block(PrintersBox);
  PrintersBox->clear();
  // Errors of the printing service leave the list empty; saving still works.
  const QString Default = QPrinterInfo::defaultPrinterName();
  for (const QPrinterInfo& Info : QPrinterInfo::availablePrinters()) {
    // Shows the description when there is one, but keeps the queue name as item data for
    // setPrinterName.
    const QString Shown = Info.description().isEmpty() ? Info.printerName() : Info.description();
    PrintersBox->addItem(Icon, Shown, Info.printerName());
  }
  // With no default printer, or one that is not listed, findData gives -1. That leaves nothing
  // selected and shows the placeholder.
  PrintersBox->setCurrentIndex(PrintersBox->findData(Default));
  PrintersBox->setPlaceholderText(PrintersBox->count() == 0 ? Msg(u"LANG_PRINTER_NOT_FOUNT") : Text("WTextChoosePrinter"));
  // Called directly because the box's signals were blocked while it was refilled.
  PrinterChanged();
}

// ---------------------------------------------------------------- settings

bool TWPrint::ReadPaper(TPrintSheetSettings& S) const {
  const int Index = FormatsBox->currentIndex();
  // When false, the paper fields of S are left as they were.
  if (Index < 0 || Index >= FPresets.Page().Count()) return false;
  TGR32_PageFormat Format;
  if (!FPresets.Page().Items(Index).ReadPageFormat(Format)) return false;
  S.PaperWidth = Format.Width();
  S.PaperHeight = Format.Height();
  S.PaperUnits = Format.Units();
  return true;
}

TPrintSheetSettings TWPrint::Settings(TPrintSheetMode Mode) const {
  TPrintSheetSettings S;
  // The result is ignored here; RebuildPreview calls ReadPaper again to report a missing paper.
  ReadPaper(S);
  // 0 when no resolution is chosen; SetupPrinter then uses 300.
  S.Dpi = DpiBox->currentIndex() >= 0 ? DpiBox->currentData().toFloat() : 0;
  S.Orientation = OrientationBox->currentIndex() == 0 ? TGR32_PageFormatOrientation::pfoLandscape
                                                      : TGR32_PageFormatOrientation::pfoPortrait;
  S.Copies = CalendarsEdit->value();
  // Clamped so an index of -1 (no selection) becomes the first kind, no marks.
  S.Marks = TPrintCropMarks(std::clamp(MarkersBox->currentIndex(), 0, 3));
  // The fields' exact lengths, whatever unit they are shown in.
  S.Units = Mm;
  S.MarginH = float(FExactMm[0]);
  S.MarginV = float(FExactMm[1]);
  S.Spacing = float(FExactMm[2]);
  // The borders from the last measurement, used by the layout in print mode.
  S.Printer = FOffsets;
  S.Mode = Mode;
  return S;
}

void TWPrint::ChangeSettings() {
  // While a build runs, changes do not schedule another one.
  if (FBuilding) return;
  PrintButton->setEnabled(false);
  PreviewTimer->start();
}

void TWPrint::FieldEdited(int Field) {
  // This guard is needed. SyncFields' own setValue calls fire valueChanged, and without it they
  // would store the rounded value. Example: 5 mm shown in inches is 0.20, which would otherwise be
  // saved back as 5.08 mm.
  if (FSyncing) return;
  QDoubleSpinBox* Fields[3] = {FieldEdit1, FieldEdit2, FieldEdit3};
  double Value = Convert(FUnits, Mm, Fields[Field]->value());
  // Margins (fields 0 and 1) never go below the printer's border; the spacing (field 2) has no
  // minimum.
  if (Field < 2) Value = std::max(Value, FMinMm[Field]);
  FExactMm[Field] = Value;
  ChangeSettings();
}

void TWPrint::SyncFields() {
  // The fields show the exact lengths rounded in the chosen unit; switching units never changes them.
  FSyncing = true;
  QDoubleSpinBox* Fields[3] = {FieldEdit1, FieldEdit2, FieldEdit3};
  for (int I = 0; I < 3; ++I) {
    // The minimum is set before the value so a value at a new, lower minimum is not clamped by the
    // old one.
    Fields[I]->setMinimum(I < 2 ? Convert(Mm, FUnits, FMinMm[I]) : 0);
    Fields[I]->setValue(Convert(Mm, FUnits, FExactMm[I]));
  }
  FSyncing = false;
}

void TWPrint::UnitsChanged() {
  const TGR32_PageFormatUnits New = WUnits->currentIndex() == 1 ? Inch : Mm;
  // Choosing the same unit again only refreshes the unit labels.
  if (New != FUnits) {
    FUnits = New;
    SyncFields();
  }
  Label8->setText(WUnits->currentText());
  Label9->setText(WUnits->currentText());
}

void TWPrint::ApplyPrinterOffsets(const TPrinterOffsets& Offsets) {
  FOffsets = Offsets;
  // The borders are in inches. Each margin's minimum is the larger of its two sides. Example: left
  // 0.17 in and right 0.25 in give 6.35 mm.
  FMinMm[0] = Convert(Inch, Mm, std::max(Offsets.Left, Offsets.Right));
  FMinMm[1] = Convert(Inch, Mm, std::max(Offsets.Top, Offsets.Bottom));
  // Margins are only ever raised; a printer with narrower borders leaves a wider typed margin as
  // it was.
  for (int I = 0; I < 2; ++I) FExactMm[I] = std::max(FExactMm[I], FMinMm[I]);
  SyncFields();
}

bool TWPrint::SetupPrinter(QPrinter& Printer, const TPrintSheetSettings& S, TPrinterOffsets* Offsets) const {
  const int Index = PrintersBox->currentIndex();
  // False when no printer is selected or the queue is not valid; otherwise the result says whether
  // the paper size was accepted.
  if (Index < 0) return false;
  Printer.setPrinterName(PrintersBox->itemData(Index).toString());
  if (!Printer.isValid()) return false;
  // The paper comes first: the printable area depends on it.
  const float Dpi = S.Dpi > 0 ? S.Dpi : 300;
  const double W = UnitsConvert(S.PaperUnits, Mm, Dpi, S.PaperWidth);
  const double H = UnitsConvert(S.PaperUnits, Mm, Dpi, S.PaperHeight);
  // The size is given short side first and the orientation is set separately. FuzzyMatch lets a
  // near size snap to a standard one. Example: a 297x210 mm preset becomes 210x297 mm in
  // landscape.
  const QPageSize Size(QSizeF(std::min(W, H), std::max(W, H)), QPageSize::Millimeter, QString(),
                       QPageSize::FuzzyMatch);
  const bool PaperSet = Printer.setPageSize(Size);
  Printer.setPageOrientation(S.Orientation == TGR32_PageFormatOrientation::pfoLandscape ? QPageLayout::Landscape
                                                                                         : QPageLayout::Portrait);
  // Not full page, so the painter's origin is the top-left of the printable area.
  Printer.setFullPage(false);
  const QPageLayout Current = Printer.pageLayout();
  // Margins equal to the printer's minimum make the paint rectangle the whole printable area, so
  // its distance from the sheet's edges gives the borders.
  Printer.setPageMargins(Current.minimumMargins(), Current.units());
  if (Offsets) {
    const QPageLayout L = Printer.pageLayout();
    // All borders are measured in inches, and a negative difference counts as 0.
    const QRectF Full = L.fullRect(QPageLayout::Inch), Paint = L.paintRect(QPageLayout::Inch);
    Offsets->Left = float(std::max(0.0, Paint.left() - Full.left()));
    Offsets->Top = float(std::max(0.0, Paint.top() - Full.top()));
    Offsets->Right = float(std::max(0.0, Full.right() - Paint.right()));
    Offsets->Bottom = float(std::max(0.0, Full.bottom() - Paint.bottom()));
  }
  return PaperSet;
}

void TWPrint::PrinterChanged() {
  TPrinterOffsets Offsets;
  // The borders are measured on a throwaway printer. With no printer selected, the offsets keep
  // their defaults.
  if (PrintersBox->currentIndex() >= 0) {
    QPrinter Printer(QPrinter::HighResolution);
    SetupPrinter(Printer, Settings(TPrintSheetMode::psmPrint), &Offsets);
  }
  ApplyPrinterOffsets(Offsets);
  ChangeSettings();
}

void TWPrint::RunPresetEditor() {
  if (FBuilding) return;
  int Selected = FormatsBox->currentIndex();
  // EditPresets is a callback supplied by RunPrint and may be empty.
  if (!EditPresets) {
    Inform(this, Text("WTextNoEditor"));
    return;
  }
  if (EditPresets(FPresets, Selected)) {
    // When the editor reports a change, the presets are written back; a save error is only shown.
    if (!FPresets.SaveSon()) ShowWarning(this, FPresets.LastError());
  } else {
    // Without a change, the editor's choice of preset is dropped and the current selection kept.
    // The list is refilled either way.
    Selected = FormatsBox->currentIndex();
  }
  FillFormats(Selected);
  ChangeSettings();
}

// ---------------------------------------------------------------- preview

void TWPrint::SetBusy(bool Busy) {
  FBuilding = Busy;
  ProgressPanel->setVisible(Busy);
  // Raised so the panel stays on top of its sibling controls inside the preview.
  if (Busy) ProgressPanel->raise();
}

void TWPrint::RebuildPreview() {
  // Stopped so that a restart pending from before this build does not run a second build right
  // after it.
  PreviewTimer->stop();
  if (!FPage || FBuilding) return;
  SetBusy(true);
  // Lets the busy panel paint before the long work starts.
  ProcessPendingMessages();

  if (PrintersBox->currentIndex() >= 0) {
    QPrinter Printer(QPrinter::HighResolution);
    TPrinterOffsets Offsets;
    // Borders are measured again on every build because the paper, orientation or printer may have
    // changed.
    if (SetupPrinter(Printer, Settings(TPrintSheetMode::psmPrint), &Offsets)) ApplyPrinterOffsets(Offsets);
  }
  // Every earlier result is cleared so a failed build leaves no stale sheet, count or layout
  // behind.
  FRendering.Delete();
  FPreviewImage = QImage();
  FLayoutError.clear();
  FSheetCount = 0;
  FLayout = TPrintSheetLayout{};
  FScaled = TPrintSheetLayout{};

  // Columns and rows come from the full-size layout; the preview only scales its pictures.
  TPrintSheetSettings S = Settings(TPrintSheetMode::psmSave);
  QString Error;
  if (!ReadPaper(S)) {
    FLayoutError = Text("WTextNoLayout") + QStringLiteral(" ") + FormatsBox->currentText();
  } else if (!PrintSheetLayout(S, *FPage, FLayout, &Error)) {
    // An error mentioning margins gets the message asking for smaller margins; any other error is
    // shown after the general text.
    FLayoutError = Error.contains(QStringLiteral("margins")) ? Text("WTextNoRoom")
                                                              : Text("WTextNoLayout") + QLatin1Char(' ') + Error;
  } else {
    FSheetCount = FLayout.SheetCount(S.Copies);
    int Width = FPreviewWidth;
    if (Width <= 0) {
      const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
      // Without a set preview width, the screen's width in device pixels is used, or 1024 when
      // there is no screen.
      Width = Screen ? int(Screen->geometry().width() * Screen->devicePixelRatio()) : 1024;
    }
    // The preview is never wider than the full sheet, so it never upscales.
    Width = std::clamp(Width, 1, FLayout.Sheet.X);
    // Example: a full sheet 3508x2480 px with a width of 1920 gives F of about 0.547, a height of
    // 1357 and a 1000 px cell of 547.
    const double F = double(Width) / FLayout.Sheet.X;
    FScaled = FLayout;
    FScaled.Sheet = TPoint{Width, std::max(1, Round(double(Width) * FLayout.Sheet.Y / FLayout.Sheet.X))};
    FScaled.Cell = TPoint{std::max(1, Round(FLayout.Cell.X * F)), std::max(1, Round(FLayout.Cell.Y * F))};
    FScaled.MarginH = Round(FLayout.MarginH * F);
    FScaled.MarginV = Round(FLayout.MarginV * F);
    FScaled.Spacing = Round(FLayout.Spacing * F);
    FScaled.MarkLength = Round(FLayout.MarkLength * F);
    // The first cell is rebuilt from the scaled margins and cell size, so it lines up exactly with
    // the other scaled values.
    FScaled.FirstCell =
        TRect{FScaled.MarginH, FScaled.MarginV, FScaled.MarginH + FScaled.Cell.X, FScaled.MarginV + FScaled.Cell.Y};
    TGR32_PagePaintToFlag Flag;
    Flag.Include(TGR32_PagePaintToFlagItem::pptDesigned);
    // The page is rendered once at the scaled cell size; DrawPreviewSheet copies this one bitmap
    // into each cell.
    if (!RenderPageAt(*FPage, FRendering, FScaled.Cell, Flag, &Error)) {
      FLayoutError = Text("WTextNoLayout") + QLatin1Char(' ') + Error;
      FSheetCount = 0;
    } else {
      // Blend modes make the rendering composite onto the white sheet by its alpha.
      FRendering.SetDrawMode(TDrawMode::dmBlend);
      FRendering.SetCombineMode(TCombineMode::cmBlend);
    }
  }
  SetBusy(false);
  // The resize warning is shown only when there is no error.
  WarningPanel->setVisible(FLayoutError.isEmpty() && FLayout.Warning);
  WLayoutError->setText(FLayoutError);
  WLayoutError->setVisible(!FLayoutError.isEmpty());
  PrintButton->setEnabled(FLayoutError.isEmpty() && FSheetCount > 0);
  // Keeps the shown sheet in range. Example: on sheet 5 of 5, lowering the copies to fill 3 sheets
  // moves to sheet 3.
  FShown = std::clamp(FShown, 0, std::max(0, FSheetCount - 1));
  DrawPreviewSheet();
  // Direction 0: a rebuilt sheet replaces the old one without sliding.
  Image32->SetSheet(FPreviewImage, 0);
  UpdateNavigation();
}

void TWPrint::DrawPreviewSheet() {
  FPreviewImage = QImage();
  if (FSheetCount < 1 || FRendering.Empty()) return;
  const int32_t PerSheet = FScaled.PerSheet();
  const int32_t First = FShown * PerSheet;
  // Cells fill row by row, and the last sheet may be partial. Example: 6 per sheet and 14 copies,
  // on the third sheet (index 2), give First = 12 and Count = 2.
  const int32_t Count = std::min(PerSheet, CalendarsEdit->value() - First);
  TBitmap32 Sheet;
  Sheet.SetSize(FScaled.Sheet.X, FScaled.Sheet.Y);
  Sheet.Clear(0xFFFFFFFFu);
  for (int32_t I = 0; I < Count; ++I) {
    const TRect Cell = FScaled.CellRect(I % FScaled.Columns, I / FScaled.Columns);
    FRendering.DrawTo(Sheet, Cell.Left, Cell.Top);
  }
  const TPrintCropMarks Marks = TPrintCropMarks(std::clamp(MarkersBox->currentIndex(), 0, 3));
  // Marks are drawn after all pictures so no picture covers them; Count is passed so a partial
  // sheet gets marks only around its filled cells.
  for (int32_t I = 0; I < Count; ++I)
    DrawCropMarks(Sheet, FScaled, Marks, I % FScaled.Columns, I / FScaled.Columns, Count);
  FPreviewImage = ToRgb24(Sheet);
}

void TWPrint::ShowSheet(int Index) {
  if (FSheetCount < 1) return;
  Index = std::clamp(Index, 0, FSheetCount - 1);
  // Moving to the same index redraws the sheet without a slide.
  const int Direction = Index > FShown ? 1 : Index < FShown ? -1 : 0;
  FShown = Index;
  DrawPreviewSheet();
  Image32->SetSheet(FPreviewImage, Direction);
  UpdateNavigation();
}

void TWPrint::ApplyPageNumber() {
  if (FSheetCount < 1) return;
  const auto V = ParseNumber(PageNumberEdit->text());
  // Text that cannot be read jumps to the last sheet. A number is clamped to 1..count, and a
  // fraction is truncated. Example: "2.7" shows sheet 2.
  const int Number = V ? int(std::clamp(*V, 1.0, double(FSheetCount))) : FSheetCount;
  ShowSheet(Number - 1);
  UpdateNavigation();
}

void TWPrint::UpdateNavigation() {
  PageNumberLabel->setText(MsgWith(u"LANG_PAGE_COUNT", QString::number(FSheetCount)));
  PageNumberEdit->setText(FSheetCount > 0 ? QString::number(FShown + 1) : QString());
  PageNumberEdit->setEnabled(FSheetCount > 0);
  BackPageButton->setEnabled(FSheetCount > 0 && FShown > 0);
  // With no sheets, FShown 0 is not below -1, so Next stays disabled too.
  NextPageButton->setEnabled(FShown < FSheetCount - 1);
}

// ---------------------------------------------------------------- output

TWProgressBar& TWPrint::ProgressWindow() {
  // A progress window supplied by the caller is preferred. Otherwise one is made on first use and
  // kept for later builds.
  if (Progress) return *Progress;
  if (!FOwnProgress) FOwnProgress = std::make_unique<TWProgressBar>();
  return *FOwnProgress;
}

void TWPrint::SaveAsFormat(int FilterIndex, int JpegQuality) {
  if (FBuilding || !FPage) return;
  // Clamped so that Filter - 1 always indexes the four filters and suffixes.
  const int Filter = std::clamp(FilterIndex, 1, 4);
  QString Suggested = FProject && !FProject->Path().isEmpty() ? FileTitle(FProject->Path()) : QString();
  // Without a saved project, the suggested name is "Collage".
  if (Suggested.isEmpty()) Suggested = QStringLiteral("Collage");
  QString Name;
  // When set, the AskSaveName callback replaces the file dialog entirely.
  if (AskSaveName) {
    Name = AskSaveName(Filter, Suggested);
  } else {
    QFileDialog SaveDialog(this);
    SaveDialog.setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog.setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog.setFileMode(QFileDialog::AnyFile);
    // The names come with the window's texts; the patterns are the program's own.
    const QStringList Filters = {Text("WTextFilterPdf") + QStringLiteral(" (*.pdf)"),
                                 Text("WTextFilterTiff") + QStringLiteral(" (*.tiff *.tif)"),
                                 Text("WTextFilterPng") + QStringLiteral(" (*.png)"),
                                 Text("WTextFilterJpg") + QStringLiteral(" (*.jpg *.jpeg)")};
    SaveDialog.setNameFilters(Filters);
    SaveDialog.selectNameFilter(Filters[Filter - 1]);
    SaveDialog.setDefaultSuffix(QString::fromLatin1(DefaultExtensions[Filter - 1]));
    // Switching filters in the dialog changes the suffix added to a name typed without one.
    connect(&SaveDialog, &QFileDialog::filterSelected, &SaveDialog, [&SaveDialog, Filters](const QString& F) {
      const int I = int(Filters.indexOf(F));
      if (I >= 0) SaveDialog.setDefaultSuffix(QString::fromLatin1(DefaultExtensions[I]));
    });
    if (FProject && !FProject->Path().isEmpty()) SaveDialog.setDirectory(QFileInfo(FProject->Path()).absolutePath());
    SaveDialog.selectFile(Suggested);
    if (SaveDialog.exec() == QDialog::Accepted && !SaveDialog.selectedFiles().isEmpty())
      Name = SaveDialog.selectedFiles().first();
  }
  if (Name.isEmpty()) return;
  if (SheetFileKind(Name) == TSheetFileKind::sfkUnknown) {
    // A name without a known extension gets the filter's; the dialog did not ask about that name.
    Name += QLatin1Char('.') + QString::fromLatin1(DefaultExtensions[Filter - 1]);
    if (QFileInfo::exists(Name) && !TWMessageBox::Ask(this, windowTitle(), Text("WTextReplace") + QLatin1Char('\n') + Name))
      return;
  }
  // Menu items without a quality (0) pass 90.
  SaveLayout(Name, JpegQuality > 0 ? JpegQuality : 90);
}

bool TWPrint::SaveLayout(const QString& Path, int JpegQuality) {
  if (FBuilding || !FPage) return false;
  const TPrintSheetSettings S = Settings(TPrintSheetMode::psmSave);
  TOutputPolicy Policy;
  // The files the page uses are handed to the writer as protected.
  Policy.Protected = ProjectUsedFiles(*FPage);
  const QString Chosen = QFileInfo(Path).absoluteFilePath();
  Policy.Consent = [this, Chosen](const QString& File) {
    // The chosen name was confirmed in the save dialog; other members of a series are asked about.
    return QFileInfo(File).absoluteFilePath() == Chosen ||
           TWMessageBox::Ask(this, windowTitle(), Text("WTextReplace") + QLatin1Char('\n') + File);
  };
  QString Error;
  bool Ok = false;
  TPrintSheetResult Result;
  // If the writer cannot be created, Ok stays false and the message carries the error from
  // CreateSheetWriter.
  if (auto Writer = CreateSheetWriter(Path, JpegQuality, Policy, &Error)) {
    SetBusy(true);
    {
      const TProgressScope Scope(ProgressWindow(), this, Msg(u"LANG_SAVE"), Msg(u"LANG_SAVE_FROM_FILE"));
      // The progress callback keeps the window responsive and always returns true, so the build is
      // never cancelled from here.
      Ok = BuildPrintSheets(*FPage, S, *Writer, Result, [](int32_t, int32_t) {
        ProcessPendingMessages();
        return true;
      });
    }
    SetBusy(false);
    Error = Result.Error;
  }
  if (!Ok) ShowWarning(this, Text("WTextSaveFailed") + QLatin1Char('\n') + Error);
  // The preset is remembered only after a successful save.
  if (Ok) RememberPreset();
  return Ok;
}

bool TWPrint::PrintSheets() {
  if (FBuilding || !FPage) return false;
  // No printers at all and no printer selected get different messages.
  if (PrintersBox->count() == 0) {
    Inform(this, Msg(u"LANG_PRINTER_NOT_FOUNT"));
    return false;
  }
  if (PrintersBox->currentIndex() < 0) {
    Inform(this, Text("WTextChoosePrinter"));
    return false;
  }
  // The paper is set from the preset before the printer's borders are read.
  QPrinter Printer(QPrinter::HighResolution);
  TPrinterOffsets Offsets;
  // Fails both for a queue that is not valid and for paper the printer rejects; both cases show
  // the paper message.
  if (!SetupPrinter(Printer, Settings(TPrintSheetMode::psmPrint), &Offsets)) {
    ShowWarning(this, Text("WTextPaperFailed"));
    return false;
  }
  // Fresh borders are applied before Settings is read, so the print layout uses them.
  ApplyPrinterOffsets(Offsets);
  const TPrintSheetSettings S = Settings(TPrintSheetMode::psmPrint);
  TPrintSheetLayout PrintLayout, Shown;
  QString Error;
  if (!PrintSheetLayout(S, *FPage, PrintLayout, &Error)) {
    ShowWarning(this, Text("WTextPrintFailed") + QLatin1Char('\n') + Error);
    return false;
  }
  int ShownCount = FSheetCount;
  // The preview's count comes from the save-mode layout, which ignores borders. If borders push
  // cells onto more sheets, the user is asked. Example: 5 printed sheets against 4 shown gives the
  // question with 5 and 4.
  if (PrintSheetLayout(Settings(TPrintSheetMode::psmSave), *FPage, Shown)) ShownCount = Shown.SheetCount(S.Copies);
  const int Count = PrintLayout.SheetCount(S.Copies);
  if (Count > ShownCount &&
      !TWMessageBox::Ask(this, windowTitle(), Text("WTextMorePages").arg(Count).arg(ShownCount)))
    return false;

  Printer.setDocName(FProject && !FProject->Path().isEmpty() ? FileTitle(FProject->Path()) : windowTitle());
  // One printer copy only: copies are already laid out as cells on the sheets.
  Printer.setCopyCount(1);
  Printer.setColorMode(QPrinter::Color);
  TPrinterSheetSink Sink(Printer);
  TPrintSheetResult Result;
  bool Ok = false;
  SetBusy(true);
  {
    const TProgressScope Scope(ProgressWindow(), this, Msg(u"LANG_PRINT"), Msg(u"LANG_PRINT_PAGES"));
    Ok = BuildPrintSheets(*FPage, S, Sink, Result, [](int32_t, int32_t) {
      ProcessPendingMessages();
      return true;
    });
  }
  SetBusy(false);
  if (!Ok) {
    ShowWarning(this, Text("WTextPrintFailed") + QLatin1Char('\n') + Result.Error);
    return false;
  }
  RememberPreset();
  // Closing as accepted makes ExecuteShow return true.
  accept();
  return true;
}

// ---------------------------------------------------------------- events

void TWPrint::reject() {
  if (FBuilding) return;  // never closed under a build
  QDialog::reject();
}

void TWPrint::closeEvent(QCloseEvent* Event) {
  if (FBuilding) {
    // The window's close button is ignored while a build runs, in the same way as reject.
    Event->ignore();
    return;
  }
  QDialog::closeEvent(Event);
}

void TWPrint::keyPressEvent(QKeyEvent* Event) {
  // PageUp and PageDown turn sheets when the focused control does not take those keys itself.
  if (Event->key() == Qt::Key_PageUp) {
    ShowSheet(FShown - 1);
    return;
  }
  if (Event->key() == Qt::Key_PageDown) {
    ShowSheet(FShown + 1);
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TWPrint::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centred over the parent's top-level window once it is shown.
  if (parentWidget()) CenterControlOver(this, parentWidget()->window());
}

// ---------------------------------------------------------------- entry point

void RunPrint(QWidget* Main, TGR32_CoreProject& Project, std::function<bool(TManagerPreset&, int&)> EditPresets,
              TWProgressBar* Progress) {
  // The dialog lives on the stack for one modal run; its result is not passed back.
  TWPrint Dialog(Main);
  Dialog.EditPresets = std::move(EditPresets);
  Dialog.Progress = Progress;
  Dialog.ExecuteShow(Project);
}

}  // namespace mozaro::app
