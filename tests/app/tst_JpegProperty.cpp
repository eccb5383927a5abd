// The JPEG options dialog and the JPEG quality preview: defaults, number fields, the sizes shown,
// the preview changing only on "Просмотр", saving with the current values, the views moving
// together, and the flow from the main window's page.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSlider>
#include <QtTest>

#include "app/dialogs/JpegProperty.h"
#include "app/dialogs/SaveAsImage.h"
#include "app/dialogs/SaveAsJpeg.h"
#include "app/toolkit/Messages.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "export/ExportImage.h"
#include "app/lang/LanguageStartup.h"
#include "app/toolkit/Settings.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::Child;
using mozaro::test::ClickButton;
using mozaro::test::WhenModal;

namespace {

// A file that cannot be opened reads as an empty array, so a comparison against the expected bytes
// reports a mismatch instead of stopping.
QByteArray ReadAll(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

/// A picture with detail for the encoder: a gradient with a grid.
QImage Picture(int W, int H) {
  // Draws black lines on every sixteenth row and column. Every other pixel has red rising with X
  // and green with Y (X × 255 / W stays within 0..254), while blue stays at 128. The encoder gets
  // edges and gradients, so changing the quality visibly changes the size.
  QImage Image(W, H, QImage::Format_RGB32);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Image.setPixel(X, Y, (X % 16 == 0 || Y % 16 == 0) ? qRgb(0, 0, 0) : qRgb(X * 255 / W, Y * 255 / H, 128));
  return Image;
}

// Focusing and selecting everything makes the typed keys replace the whole content. With empty
// Text nothing is typed and the old text stays selected.
void TypeInto(QLineEdit* Edit, const QString& Text) {
  Edit->setFocus();
  Edit->selectAll();
  QTest::keyClicks(Edit, Text);
}

// Builds the expected size label from the loaded language's messages, so the check holds whichever
// language is active.
QString SizeText(qint64 KB) { return QStringLiteral("%1 %2 %3").arg(Msg(u"LANG_SIZE")).arg(KB).arg(Msg(u"LANG_KB")); }

}  // namespace

class TJpegPropertyTest : public QObject {
  Q_OBJECT
  QString Work;

 private slots:
  // The static counter gives every test function and every data row its own new temporary folder,
  // because init runs before each row. Some slots check afterwards that their folder is still
  // empty.
  void init() {
    static int Case = 0;
    Work = QDir::tempPath() + QStringLiteral("/case%1").arg(++Case);
    QDir().mkpath(Work);
  }
  // Clearing the hooks drops lambdas that capture locals of a finished slot, such as the Asked
  // counter. The slot also fails if the application collected any exception while it ran.
  void cleanup() {
    ExportHooks() = {};
    QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty());
  }

  // ---- the options dialog

  void OptionsShowTheSettingsAndWriteThemBackOnlyOnSave() {
    // The first pass checks the defaults and the slider ranges, changes two controls and cancels.
    // Cancel must return false and leave Prop as it was. The second pass types 55, changes the
    // same controls and presses OK, and all three values must reach Prop.
    TGR32_ImageEnSaveProp Prop;
    // The handler runs when a modal window with this object name appears. Handled is checked
    // afterwards to prove the window really opened.
    auto Check = WhenModal(QStringLiteral("WSaveAsJpeg"), [](QWidget* W) {
      QCOMPARE(Child<QSlider>(W, QStringLiteral("WCompressValue"))->value(), 80);
      QCOMPARE(Child<QLineEdit>(W, QStringLiteral("WCompressEdit"))->text(), QStringLiteral("80"));
      QCOMPARE(Child<QSlider>(W, QStringLiteral("WSmoothValue"))->value(), 0);
      QCOMPARE(Child<QSlider>(W, QStringLiteral("WCompressValue"))->minimum(), 1);
      QCOMPARE(Child<QSlider>(W, QStringLiteral("WSmoothValue"))->maximum(), 100);
      QCOMPARE(Child<QSlider>(W, QStringLiteral("WCompressValue"))->tickInterval(), 10);
      // The settings' optimal-Huffman flag, which is on by default.
      QVERIFY(Child<QCheckBox>(W, QStringLiteral("WOptimazeValue"))->isChecked());
      QVERIFY(mozaro::test::ControlsWithoutAccessibleName(W).isEmpty());
      mozaro::test::SaveScreenshot(W, QStringLiteral("SaveAsJpeg"));
      Child<QSlider>(W, QStringLiteral("WSmoothValue"))->setValue(30);
      Child<QCheckBox>(W, QStringLiteral("WOptimazeValue"))->setChecked(false);
      ClickButton(W, QStringLiteral("WCancel"));
    });
    TWSaveAsJpeg Dialog;
    QVERIFY(!Dialog.ExecuteShow(Prop));
    QVERIFY(Check->Handled);
    QCOMPARE(Prop.JPEG.Smooth, 0);
    QVERIFY(Prop.JPEG.Optimaze);

    auto Save = WhenModal(QStringLiteral("WSaveAsJpeg"), [](QWidget* W) {
      TypeInto(Child<QLineEdit>(W, QStringLiteral("WCompressEdit")), QStringLiteral("55"));
      Child<QSlider>(W, QStringLiteral("WSmoothValue"))->setValue(30);
      Child<QCheckBox>(W, QStringLiteral("WOptimazeValue"))->setChecked(false);
      ClickButton(W, QStringLiteral("WOk"));
    });
    QVERIFY(Dialog.ExecuteShow(Prop));
    QVERIFY(Save->Handled);
    QCOMPARE(Prop.JPEG.Compress, 55);
    QCOMPARE(Prop.JPEG.Smooth, 30);
    QVERIFY(!Prop.JPEG.Optimaze);
  }

  // The number field moves its slider for an integer only; the slider writes into the field.
  void NumberFieldsFollowTheirSliders_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Slider");
    QTest::newRow("integer") << "37" << 37;
    QTest::newRow("letters ignored") << "ab" << 80;
    QTest::newRow("letters first ignored") << "x5" << 80;
    QTest::newRow("above the range") << "250" << 100;
    QTest::newRow("below the range") << "0" << 1;
    QTest::newRow("empty ignored") << "" << 80;
  }
  void NumberFieldsFollowTheirSliders() {
    QFETCH(QString, Typed);
    QFETCH(int, Slider);
    TWSaveAsJpeg Dialog;
    Dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Dialog));
    auto* Edit = Child<QLineEdit>(&Dialog, QStringLiteral("WCompressEdit"));
    auto* Value = Child<QSlider>(&Dialog, QStringLiteral("WCompressValue"));
    QCOMPARE(Edit->maxLength(), 3);
    TypeInto(Edit, Typed);
    // An empty row types nothing, so Backspace deletes the selected text to leave the field really
    // empty.
    if (Typed.isEmpty()) QTest::keyClick(Edit, Qt::Key_Backspace);
    QCOMPARE(Value->value(), Slider);
    // Leaving the field shows the value that will be used.
    Child<QSlider>(&Dialog, QStringLiteral("WSmoothValue"))->setFocus();
    QCOMPARE(Edit->text(), QString::number(Slider));
    Value->setValue(12);
    QCOMPARE(Edit->text(), QStringLiteral("12"));
  }

  // Enter in a number field commits it; it never presses "Сохранить" of either dialog.
  void EnterInANumberFieldOnlyCommitsIt_data() {
    QTest::addColumn<QString>("Field");
    QTest::addColumn<int>("Key");
    QTest::newRow("quality, Return") << QStringLiteral("WCompress") << int(Qt::Key_Return);
    QTest::newRow("quality, keypad Enter") << QStringLiteral("WCompress") << int(Qt::Key_Enter);
    QTest::newRow("smoothing, Return") << QStringLiteral("WSmooth") << int(Qt::Key_Return);
  }
  // Press types 42, presses the key, and records whether the window is still visible and what the
  // slider holds. It cancels only if the window is still open, so a key that closed the window
  // shows up as StillOpen false.
  void EnterInANumberFieldOnlyCommitsIt() {
    QFETCH(QString, Field);
    QFETCH(int, Key);
    const auto Press = [&](QWidget* W, bool& StillOpen, int& Value) {
      auto* Edit = Child<QLineEdit>(W, Field + QStringLiteral("Edit"));
      TypeInto(Edit, QStringLiteral("42"));
      QTest::keyClick(Edit, Qt::Key(Key));
      StillOpen = W->isVisible();
      Value = Child<QSlider>(W, Field + QStringLiteral("Value"))->value();
      if (StillOpen) ClickButton(W, QStringLiteral("WCancel"));
    };
    // The options dialog.
    bool StillOpen = false;
    int Value = 0;
    TGR32_ImageEnSaveProp Prop;
    auto Options = WhenModal(QStringLiteral("WSaveAsJpeg"), [&](QWidget* W) { Press(W, StillOpen, Value); });
    TWSaveAsJpeg Dialog;
    QVERIFY(!Dialog.ExecuteShow(Prop));
    QVERIFY(Options->Handled);
    QVERIFY(StillOpen);
    QCOMPARE(Value, 42);
    // The quality preview.
    int Asked = 0;
    // The counter proves Enter never reached the save path, which would ask for a file. The empty
    // return would act as a cancelled file choice if it were ever asked.
    ExportHooks().AskJpegFile = [&Asked] {
      ++Asked;
      return QString();
    };
    StillOpen = false;
    auto Preview = WhenModal(QStringLiteral("WJpegProperty"), [&](QWidget* W) { Press(W, StillOpen, Value); });
    TWJpegProperty Quality;
    QVERIFY(!Quality.ExecuteShow(Picture(64, 48)));
    QVERIFY(Preview->Handled);
    QVERIFY(StillOpen);
    QCOMPARE(Asked, 0);
    QCOMPARE(Value, 42);
  }

  // With the English file loaded nothing in either dialog is Russian.
  void TheEnglishDialogsHaveNoRussian() {
    // The data folders are set up before the English file is loaded. CyrillicTexts must find
    // nothing in either dialog.
    SetupDataFolders();
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    TWSaveAsJpeg Options;
    QCOMPARE(mozaro::test::CyrillicTexts(&Options), QStringList());
    QStringList Russian;
    auto Run = WhenModal(QStringLiteral("WJpegProperty"), [&](QWidget* W) {
      Russian = mozaro::test::CyrillicTexts(W);
      ClickButton(W, QStringLiteral("WCancel"));
    });
    TWJpegProperty Quality;
    QVERIFY(!Quality.ExecuteShow(Picture(64, 48)));
    QVERIFY(Run->Handled);
    QCOMPARE(Russian, QStringList());
  }

  // Both views show the current skin's background picture, stretched, around the page.
  void TheViewsShowTheSkinsBackground_data() {
    QTest::addColumn<QString>("Skin");
    QTest::newRow("dark") << QStringLiteral("Skin/Office 2007 Black");
    QTest::newRow("light") << QStringLiteral("Skin/Office 2007 Silver");
  }
  // Writes the skin setting and checks that SkinBackgroundFile resolves to that skin's
  // Background.jpg under the data folder. Each view's corner pixels are then compared with the
  // background scaled to the viewport. The summed channel difference may reach 12 to allow for
  // scaling differences.
  void TheViewsShowTheSkinsBackground() {
    QFETCH(QString, Skin);
    SetupDataFolders();
    QVERIFY(RegWriteString(QStringLiteral("Skin"), Skin));
    const QString File = QStringLiteral(MOZARO_DATA_DIR "/") + Skin + QStringLiteral("/Background.jpg");
    QCOMPARE(SkinBackgroundFile(), File);
    const QImage Background(File);
    QVERIFY(!Background.isNull());
    auto Run = WhenModal(QStringLiteral("WJpegProperty"), [&](QWidget* W) {
      // QCOMPARE fails by returning from the lambda, so the guard still clicks Cancel. Without it
      // a failed check would leave the modal dialog open and ExecuteShow would not return.
      const auto Close = qScopeGuard([W] { ClickButton(W, QStringLiteral("WCancel")); });
      for (const char* Name : {"WSrcImage", "WDstImage"}) {
        auto* View = Child<TJpegImageView>(W, QString::fromLatin1(Name));
        const QImage Shown = View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage Expected =
            Background.scaled(View->viewport()->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        // The page is small and centred: the corners are the background's.
        for (const QPoint Corner : {QPoint(2, 2), QPoint(Shown.width() - 3, Shown.height() - 3)}) {
          const QRgb A = Shown.pixel(Corner), B = Expected.pixel(Corner);
          const int Difference = qAbs(qRed(A) - qRed(B)) + qAbs(qGreen(A) - qGreen(B)) + qAbs(qBlue(A) - qBlue(B));
          QVERIFY2(Difference <= 12, qPrintable(QStringLiteral("%1 at %2,%3: %4 against %5")
                                                    .arg(QString::fromLatin1(Name))
                                                    .arg(Corner.x())
                                                    .arg(Corner.y())
                                                    .arg(A, 0, 16)
                                                    .arg(B, 0, 16)));
        }
      }
    });
    TWJpegProperty Dialog;
    // A 16 × 12 picture keeps the page small and centred, so both corners show background.
    QVERIFY(!Dialog.ExecuteShow(Picture(16, 12)));
    QVERIFY(Run->Handled);
  }

  // ---- the quality preview

  void PreviewDefaultsAndSizes() {
    // The reference JPEG is encoded with optimal Huffman off, matching the preview's unchecked
    // box. This differs from the options dialog, where the box starts checked.
    const QImage Source = Picture(1000, 1000);
    const QByteArray Jpeg = EncodeJpegPreview(Source, [] {
      TGR32_ImageEnSaveProp P;
      P.JPEG.Optimaze = false;
      return P;
    }());
    // An empty file name acts as a cancelled file dialog. ExecuteShow then returns false, FileName
    // stays empty and nothing is written to the work folder.
    ExportHooks().AskJpegFile = [] { return QString(); };
    auto Check = WhenModal(QStringLiteral("WJpegProperty"), [&](QWidget* W) {
      auto* D = static_cast<TWJpegProperty*>(W);
      QCOMPARE(W->windowTitle(), QStringLiteral("Настройка качества JPEG"));
      QVERIFY(!Child<QCheckBox>(W, QStringLiteral("WOptimazeValue"))->isChecked());
      QCOMPARE(Child<QSlider>(W, QStringLiteral("WCompressValue"))->value(), 80);
      QCOMPARE(Child<QSlider>(W, QStringLiteral("WSmoothValue"))->value(), 0);
      QCOMPARE(Child<QLabel>(W, QStringLiteral("WSrcSize"))->text(), SizeText(2930));
      // The JPEG label is the compressed size in KB followed by the quality percentage.
      QCOMPARE(Child<QLabel>(W, QStringLiteral("WDstSize"))->text(),
               SizeText(CompressedSizeKB(Jpeg.size())) + QStringLiteral(" 80%"));
      // The JPEG side is the decoded JPEG at full resolution.
      QCOMPARE(D->JpegBytes(), Jpeg.size());
      QCOMPARE(D->Jpeg().size(), QSize(1000, 1000));
      QVERIFY(D->Jpeg() != D->Source());
      QVERIFY(mozaro::test::ControlsWithoutAccessibleName(W).isEmpty());
      // The zero wait lets the resize be laid out before the screenshot is taken.
      W->resize(900, 620);
      QTest::qWait(0);
      mozaro::test::SaveScreenshot(W, QStringLiteral("JpegProperty"));
      // Cancelling the file dialog closes the whole dialog without writing.
      ClickButton(W, QStringLiteral("WSave"));
    });
    TWJpegProperty Dialog;
    QVERIFY(!Dialog.ExecuteShow(Source));
    QVERIFY(Check->Handled);
    QVERIFY(Dialog.FileName().isEmpty());
    QVERIFY(QDir(Work).isEmpty());
    // Nothing is held after the dialog.
    QVERIFY(Dialog.Source().isNull() && Dialog.Jpeg().isNull());
  }

  // The byte count and the image's cache key are kept so the check can prove that moving the
  // sliders alone does not re-encode. Preview re-encodes at quality 5, giving fewer bytes. Save
  // then uses the sliders' latest values (60 and 40) with optimal Huffman still off, plus the
  // source's resolution converted from dots per metre to dpi (× 0.0254).
  void ThePreviewChangesOnlyOnPreviewAndSaveUsesTheCurrentValues() {
    const QImage Source = Picture(400, 300);
    const QString Path = Work + QStringLiteral("/out.jpg");
    ExportHooks().AskJpegFile = [Path] { return Path; };
    auto Check = WhenModal(QStringLiteral("WJpegProperty"), [&](QWidget* W) {
      auto* D = static_cast<TWJpegProperty*>(W);
      auto* Dst = Child<QLabel>(W, QStringLiteral("WDstSize"));
      const QString Before = Dst->text();
      const qsizetype Bytes = D->JpegBytes();
      const qint64 Key = D->Jpeg().cacheKey();
      Child<QSlider>(W, QStringLiteral("WCompressValue"))->setValue(5);
      Child<QSlider>(W, QStringLiteral("WSmoothValue"))->setValue(40);
      QCOMPARE(Dst->text(), Before);
      QCOMPARE(D->JpegBytes(), Bytes);
      QCOMPARE(D->Jpeg().cacheKey(), Key);
      ClickButton(W, QStringLiteral("WPreview"));
      QVERIFY2(Dst->text().endsWith(QStringLiteral(" 5%")), qPrintable(Dst->text()));
      QVERIFY(D->JpegBytes() < Bytes);
      // Moved again without a preview: the file still gets the slider's values.
      Child<QSlider>(W, QStringLiteral("WCompressValue"))->setValue(60);
      ClickButton(W, QStringLiteral("WSave"));
    });
    TWJpegProperty Dialog;
    QVERIFY(Dialog.ExecuteShow(Source));
    QVERIFY(Check->Handled);
    QCOMPARE(Dialog.FileName(), Path);
    TGR32_ImageEnSaveProp Expected;
    Expected.JPEG.Compress = 60;
    Expected.JPEG.Smooth = 40;
    Expected.JPEG.Optimaze = false;
    // The page's resolution goes into the file as well.
    QCOMPARE(ReadAll(Path), EncodeExportImage(Source, TExportFormat::efJpeg, Expected,
                                              float(Source.dotsPerMeterX() * 0.0254)));
  }

  // JPEG bytes never go under another extension; a photo of the project is never replaced.
  void TheSavedNameIsAJpegNameAndNoUsedPhoto() {
    // A used photo holding "photo" is offered first and must be refused with the used-file
    // message, while its bytes stay unchanged. The second answer, a .png name, gets ".jpg"
    // appended. Only shot.png.jpg is written, and it begins with the JPEG start bytes.
    const QString Photo = Work + QStringLiteral("/photo.jpg");
    QFile P(Photo);
    QVERIFY(P.open(QIODevice::WriteOnly));
    P.write("photo");
    P.close();
    QStringList Answers{Photo, Work + QStringLiteral("/shot.png")};
    // takeFirst hands out the two answers in order, one per request for a file name.
    ExportHooks().AskJpegFile = [&Answers] { return Answers.takeFirst(); };
    QString Said;
    auto Refused = WhenModal(QStringLiteral("WMessage"), [&Said](QWidget* W) {
      Said = W->property("text").toString();
      static_cast<QDialog*>(W)->accept();
    });
    auto Run = WhenModal(QStringLiteral("WJpegProperty"), [](QWidget* W) {
      ClickButton(W, QStringLiteral("WSave"));  // the photo: refused, the dialog stays
      QVERIFY(W->isVisible());
      ClickButton(W, QStringLiteral("WSave"));
    });
    TWJpegProperty Dialog;
    Dialog.SetUsedFiles({Photo});
    QVERIFY(Dialog.ExecuteShow(Picture(64, 48)));
    QVERIFY(Run->Handled && Refused->Handled);
    QVERIFY2(Said.contains(TWExportTexts::Text("WUsedFile")), qPrintable(Said));
    QCOMPARE(ReadAll(Photo), QByteArray("photo"));
    QCOMPARE(Dialog.FileName(), Work + QStringLiteral("/shot.png.jpg"));
    QVERIFY(!QFile::exists(Work + QStringLiteral("/shot.png")));
    QVERIFY(ReadAll(Dialog.FileName()).startsWith("\xFF\xD8\xFF"));
  }

  // Zoom and scroll set on either view are copied to the other, and zoom is clamped to
  // MinZoom..MaxZoom. One Ctrl + wheel notch (120) from the minimum zooms both views in.
  void TheViewsZoomAndScrollTogether() {
    auto Check = WhenModal(QStringLiteral("WJpegProperty"), [](QWidget* W) {
      const auto Close = qScopeGuard([W] { ClickButton(W, QStringLiteral("WCancel")); });
      auto* Src = Child<TJpegImageView>(W, QStringLiteral("WSrcImage"));
      auto* Dst = Child<TJpegImageView>(W, QStringLiteral("WDstImage"));
      QCOMPARE(Src->Zoom(), 100);
      Src->SetZoom(400);
      QCOMPARE(Dst->Zoom(), 400);
      Dst->SetScroll(QPoint(700, 500));
      QCOMPARE(Src->Scroll(), QPoint(700, 500));
      Src->SetZoom(100000);
      QCOMPARE(Dst->Zoom(), TJpegImageView::MaxZoom);
      Dst->SetZoom(1);
      QCOMPARE(Src->Zoom(), TJpegImageView::MinZoom);
      // Ctrl + wheel zooms both.
      QWheelEvent Wheel(QPointF(20, 20), Src->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(Src->viewport(), &Wheel);
      QVERIFY(Src->Zoom() > TJpegImageView::MinZoom);
      QCOMPARE(Dst->Zoom(), Src->Zoom());
      // At 1600 % only the few visible pixels are painted.
      Src->SetZoom(1600);
      Src->viewport()->grab();
      const QRect Painted = Src->LastPainted();
      QVERIFY(!Painted.isEmpty());
      QVERIFY2(Painted.width() <= Src->viewport()->width() / 16 + 2, qPrintable(QString::number(Painted.width())));
    });
    TWJpegProperty Dialog;
    QVERIFY(!Dialog.ExecuteShow(Picture(1200, 900)));
    QVERIFY(Check->Handled);
  }

  // From a project's page: rendered, previewed, written; the file's name comes back.
  void RunSaveJpegWritesThePage() {
    // Builds a project with history off and one active 320 × 240 px page. RunSaveJpeg must render
    // that page at its size, open the preview, write the chosen path, and hand the name back
    // through Written.
    TGR32_QvoProjectView P;
    P.Loaded();
    P.History().SetEnable(false);
    TGR32_CorePage& Page = P.Pages().CreatePage();
    Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
    Page.PageFormat().SetWidth(320);
    Page.PageFormat().SetHeight(240);
    P.SetActivePage(&Page);
    const QString Path = Work + QStringLiteral("/page.jpg");
    ExportHooks().AskJpegFile = [Path] { return Path; };
    auto Run = WhenModal(QStringLiteral("WJpegProperty"), [](QWidget* W) {
      QCOMPARE(static_cast<TWJpegProperty*>(W)->Source().size(), QSize(320, 240));
      ClickButton(W, QStringLiteral("WSave"));
    });
    QString Written;
    QVERIFY(RunSaveJpeg(nullptr, P, &Written));
    QVERIFY(Run->Handled);
    QCOMPARE(Written, Path);
    QCOMPARE(QImage(Path).size(), QSize(320, 240));
  }
};

MOZARO_APP_TEST_MAIN(TJpegPropertyTest)
#include "tst_JpegProperty.moc"
