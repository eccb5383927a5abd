// Image export as a user meets it: the six formats, names without an extension, the JPEG options,
// cancels, replacing files, the photos of the project, failed writes and the prompt afterwards.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QUrl>
#include <QtTest>

#include "app/dialogs/RequestOpen.h"
#include "app/dialogs/SaveAsImage.h"
#include "app/dialogs/SaveAsJpeg.h"
#include "app/toolkit/Messages.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "app/lang/LanguageStartup.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"

using namespace mozaro;
using namespace mozaro::app;
using mozaro::test::ClickButton;
using mozaro::test::WhenModal;

namespace {

// Returns an empty array when the file cannot be opened, so a missing output reads as zero bytes
// and fails any later prefix check instead of throwing.
QByteArray ReadAll(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

/// A project with one W × H pixel page at 96 dpi, a solid background of Fill and one photo layer
/// whose file lies in Folder.
struct TFixture {
  TGR32_QvoProjectView P;
  QString Photo;
  // Fill defaults to an opaque colour; passing 0x00000000u gives the fully transparent page that
  // the format test uses.
  TFixture(const QString& Folder, int W, int H, TColor32 Fill = 0xFF3070B0u) {
    P.SetCompanyName(QStringLiteral("Tessaly"));
    P.SetProgramName(QStringLiteral("Mozaro.Test"));
    P.Loaded();
    P.History().SetEnable(false);
    TGR32_CorePage& Page = P.Pages().CreatePage();
    Page.PageFormat().SetUnits(TGR32_PageFormatUnits::pfuPx);
    Page.PageFormat().SetWidth(float(W));
    Page.PageFormat().SetHeight(float(H));
    Page.SetFillType(TGR32_PageFillType::pftSolid);
    Page.SetFillSolidColor(Fill);
    P.SetActivePage(&Page);
    // Noise, so that the JPEG quality shows in the file size.
    QImage Image(W, H, QImage::Format_RGB32);
    // A fixed seed makes the noise image identical on every run, so file sizes compared between
    // qualities stay reproducible.
    uint32_t Seed = 12345;
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        // A linear congruential step that wraps modulo 2^32; shifting right by 8 keeps the upper
        // 24 bits as the RGB value, and Format_RGB32 ignores the alpha byte.
        Seed = Seed * 1664525u + 1013904223u;
        Image.setPixel(X, Y, Seed >> 8);
      }
    Photo = Folder + QStringLiteral("/photo.png");
    Image.save(Photo);
    // The photo layer covers the whole page, so the exported image is the noise rather than the
    // solid fill.
    auto& L = Page.Layers().Add<TGR32_PictureLayer>();
    L.Picture().SetName(Photo);
    L.SetLocation(TFloatRect{0, 0, float(W), float(H)});
  }
};

/// Answers the next image save dialog with Name and filter Index.
void Answer(const QString& Name, int Index) {
  // The lambda captures Name and Index by value, so it stays valid after Answer returns; the
  // filter index is handed back through the reference. cleanup() clears the hook after each case.
  ExportHooks().AskImageFile = [Name, Index](int& FilterIndex) {
    FilterIndex = Index;
    return Name;
  };
}

/// The next warning's text (the box is closed).
std::shared_ptr<const mozaro::test::TModalResult> CatchWarning(QString& Said) {
  // Said is captured by reference, so the caller's string must outlive the modal; every caller
  // runs the export in the same scope before reading it.
  return WhenModal(QStringLiteral("WMessage"), [&Said](QWidget* W) {
    Said = static_cast<QMessageBox*>(W)->text();
    static_cast<QDialog*>(W)->accept();
  });
}

}  // namespace

class TSaveAsImageTest : public QObject {
  Q_OBJECT
  QString Work;
  QList<QUrl> Opened;

 public slots:
  // This must stay a slot: QDesktopServices calls the handler by the method name given in
  // initTestCase.
  void OpenUrl(const QUrl& Url) { Opened << Url; }

 private slots:
  void initTestCase() {
    // No file manager and no desktop programs: opened addresses are recorded instead.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Every file: URL that the code under test opens lands in Opened instead of starting a
    // program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenUrl");
  }
  // Removes the handler so that it cannot call this object after the test object is gone.
  void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  void init() {
    // The static counter gives every case, and every data row, its own folder (case1, case2, …),
    // so files left by one case never show up in another's folder listing.
    static int Case = 0;
    Work = QDir::tempPath() + QStringLiteral("/case%1").arg(++Case);
    QDir().mkpath(Work);
    Opened.clear();
  }
  void cleanup() {
    ExportHooks() = {};
    // A case fails if the application collected any exception while it ran, even when its own
    // checks passed.
    QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty());
  }

  void NamesGetTheChosenFiltersExtension_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<int>("Filter");
    QTest::addColumn<QString>("Expected");
    // Filter indexes are 1-based: 1 jpg, 2 png, 3 bmp, 4 tga, 5 tif, 6 gif. A name with no known
    // extension gets the filter's extension, even after a dot as in "v1.2".
    QTest::newRow("none, PNG") << "page" << 2 << "page.png";
    QTest::newRow("none, TIFF") << "page" << 5 << "page.tif";
    QTest::newRow("dotted, GIF") << "v1.2" << 6 << "v1.2.gif";
    QTest::newRow("unknown, BMP") << "notes.txt" << 3 << "notes.txt.bmp";
    // A known image extension is kept in any case, including .jpeg and .TIFF, whatever filter was
    // chosen.
    QTest::newRow("known wins") << "page.png" << 1 << "page.png";
    QTest::newRow("capitals") << "PAGE.JPG" << 2 << "PAGE.JPG";
    QTest::newRow("jpeg") << "a.jpeg" << 3 << "a.jpeg";
    QTest::newRow("tiff") << "a.TIFF" << 1 << "a.TIFF";
    // An index outside 1..6 falls back to the JPEG extension.
    QTest::newRow("bad index") << "a" << 9 << "a.jpg";
  }
  void NamesGetTheChosenFiltersExtension() {
    QFETCH(QString, Name);
    QFETCH(int, Filter);
    QFETCH(QString, Expected);
    QCOMPARE(WithImageExtension(Name, Filter), Expected);
  }

  void TheFilterListsSixFormatsJpegFirst() {
    // ";;" is the separator Qt file dialogs use between filters, so the split yields one entry per
    // format in dialog order.
    const QStringList Filters = ImageSaveFilter().split(QStringLiteral(";;"));
    QCOMPARE(Filters.size(), 6);
    const char* Ext[] = {".jpg", ".png", ".bmp", ".tga", ".tif", ".gif"};
    for (int I = 0; I < 6; ++I) {
      QCOMPARE(ImageFilterExtension(I + 1), QString::fromLatin1(Ext[I]));
      QVERIFY2(Filters[I].contains(QStringLiteral("*") + QString::fromLatin1(Ext[I])), qPrintable(Filters[I]));
    }
  }

  // With the English file loaded nothing of the export is Russian: the file types, the messages, the prompt.
  void TheEnglishExportHasNoRussian() {
    SetupDataFolders();
    const mozaro::test::TEnglishLanguage English;
    QVERIFY(English.Loaded());
    QVERIFY2(!mozaro::test::HasCyrillic(ImageSaveFilter()), qPrintable(ImageSaveFilter()));
    TWExportTexts Texts;
    QCOMPARE(mozaro::test::CyrillicTexts(&Texts), QStringList());
    TWRequestOpen Prompt;
    QCOMPARE(mozaro::test::CyrillicTexts(&Prompt), QStringList());
  }

  // Every format: the file's bytes are that format, at the page's size, without alpha.
  void EveryFormatIsWrittenAtThePageSize_data() {
    QTest::addColumn<int>("Filter");
    QTest::addColumn<QByteArray>("Magic");
    // The leading bytes each format's file must start with. TGA has no signature, so an empty
    // prefix matches anything and its header is checked by hand below.
    QTest::newRow("JPEG") << 1 << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("PNG") << 2 << QByteArray("\x89PNG");
    QTest::newRow("BMP") << 3 << QByteArray("BM");
    QTest::newRow("TGA") << 4 << QByteArray();
    QTest::newRow("TIFF") << 5 << QByteArray("II*");
    QTest::newRow("GIF") << 6 << QByteArray("GIF8");
  }
  void EveryFormatIsWrittenAtThePageSize() {
    QFETCH(int, Filter);
    QFETCH(QByteArray, Magic);
    // A transparent page: nothing of the transparency may reach the file.
    TFixture F(Work, 120, 90, 0x00000000u);
    Answer(Work + QStringLiteral("/page"), Filter);
    // The last argument bounds the wait. Only JPEG should raise the options dialog, so for other
    // filters the watch lapses almost at once, and the check below expects it to be unhandled.
    auto Options = WhenModal(QStringLiteral("WSaveAsJpeg"), [](QWidget* W) { ClickButton(W, QStringLiteral("WOk")); },
                             Filter == 1 ? 20000 : 1);
    QString Written;
    QVERIFY(RunSaveAsImage(nullptr, F.P, &Written));
    QCOMPARE(Written, Work + QStringLiteral("/page") + ImageFilterExtension(Filter));
    // Let the watch end here, so that it cannot answer a later test's dialog.
    QTRY_VERIFY(Options->Handled || Options->TimedOut);
    QCOMPARE(Options->Handled, Filter == 1);
    const QByteArray Bytes = ReadAll(Written);
    QVERIFY(Bytes.startsWith(Magic));
    if (Filter == 4) {
      // TGA header: byte 2 is the image type, bytes 12–13 and 14–15 are the little-endian width
      // and height, and byte 16 is the bits per pixel. For example, 120 is read as 0x78 | 0x00 <<
      // 8.
      QCOMPARE(uchar(Bytes[2]), uchar(2));         // uncompressed true-colour
      QCOMPARE(uchar(Bytes[12]) | uchar(Bytes[13]) << 8, 120);
      QCOMPARE(uchar(Bytes[14]) | uchar(Bytes[15]) << 8, 90);
      QCOMPARE(uchar(Bytes[16]), uchar(32));
      // Every pixel opaque: the page's transparency is not written.
      for (qsizetype I = 18 + 3; I < 18 + 120 * 90 * 4; I += 4) QCOMPARE(uchar(Bytes[I]), uchar(255));
      return;
    }
    const QImage Read(Written);
    QCOMPARE(Read.size(), QSize(120, 90));
    // GIF is the only format left out of the alpha check.
    if (Filter != 6) QVERIFY(!Read.hasAlphaChannel());
  }

  // Capitals are a JPEG name too: the options are asked and used.
  void UpperCaseJpgGetsTheJpegOptions() {
    TFixture F(Work, 300, 200);
    qint64 Sizes[2] = {};
    const int Quality[2] = {5, 100};
    for (int I = 0; I < 2; ++I) {
      // The filter index is 2 (PNG), but the name ends in .JPG. A known extension wins, so the
      // file is written as JPEG and the options dialog must appear.
      Answer(Work + QStringLiteral("/PAGE%1.JPG").arg(I), 2);
      auto Seen = WhenModal(QStringLiteral("WSaveAsJpeg"), [Q = Quality[I]](QWidget* W) {
        // Selecting all and typing replaces the edit's current value with the quality for this
        // pass.
        auto* Edit = W->findChild<QLineEdit*>(QStringLiteral("WCompressEdit"));
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, QString::number(Q));
        ClickButton(W, QStringLiteral("WOk"));
      });
      QVERIFY(RunSaveAsImage(nullptr, F.P));
      QVERIFY(Seen->Handled);
      Sizes[I] = QFileInfo(Work + QStringLiteral("/PAGE%1.JPG").arg(I)).size();
      QVERIFY(ReadAll(Work + QStringLiteral("/PAGE%1.JPG").arg(I)).startsWith("\xFF\xD8\xFF"));
    }
    // Because the fixture fills the page with noise, quality 5 must give less than half the bytes
    // of quality 100; a solid page would compress to nearly the same size.
    QVERIFY2(Sizes[0] * 2 < Sizes[1], qPrintable(QStringLiteral("%1 %2").arg(Sizes[0]).arg(Sizes[1])));
  }

  void CancelWritesNothing() {
    TFixture F(Work, 100, 100);
    // An empty name stands for a cancelled file dialog: the export returns false before any
    // options dialog.
    Answer(QString(), 1);
    QVERIFY(!RunSaveAsImage(nullptr, F.P));
    Answer(Work + QStringLiteral("/out.jpg"), 1);
    auto Seen = WhenModal(QStringLiteral("WSaveAsJpeg"), [](QWidget* W) { ClickButton(W, QStringLiteral("WCancel")); });
    QString Written;
    QVERIFY(!RunSaveAsImage(nullptr, F.P, &Written));
    QVERIFY(Seen->Handled);
    QVERIFY(Written.isEmpty());
    // Only the fixture's photo may remain; either cancel path leaving any file behind fails here.
    QCOMPARE(QDir(Work).entryList(QDir::Files), QStringList{QStringLiteral("photo.png")});
  }

  // A photo of the project is never replaced, even when the user would agree.
  void APhotoOfTheProjectIsRefused() {
    TFixture F(Work, 100, 100);
    const QByteArray Before = ReadAll(F.Photo);
    // The answer names the project's own photo with the PNG filter; only the warning is caught,
    // with no replace question.
    Answer(F.Photo, 2);
    QString Said;
    auto Seen = CatchWarning(Said);
    QVERIFY(!RunSaveAsImage(nullptr, F.P));
    QVERIFY(Seen->Handled);
    QVERIFY2(Said.contains(TWExportTexts::Text("WUsedFile")), qPrintable(Said));
    // The photo's bytes must be exactly as they were before the attempt.
    QCOMPARE(ReadAll(F.Photo), Before);
  }

  void AnExistingFileIsReplacedOnlyOnYes() {
    TFixture F(Work, 100, 100);
    const QString Path = Work + QStringLiteral("/old.png");
    QFile Old(Path);
    QVERIFY(Old.open(QIODevice::WriteOnly));
    Old.write("old");
    Old.close();
    Answer(Path, 2);
    // "WMessageBox" is the yes/no replace question, which differs from the "WMessage" warning that
    // CatchWarning waits for.
    auto No = WhenModal(QStringLiteral("WMessageBox"), [](QWidget* W) { ClickButton(W, QStringLiteral("WNo")); });
    QVERIFY(!RunSaveAsImage(nullptr, F.P));
    QVERIFY(No->Handled);
    QCOMPARE(ReadAll(Path), QByteArray("old"));
    auto Yes = WhenModal(QStringLiteral("WMessageBox"), [](QWidget* W) { ClickButton(W, QStringLiteral("WYes")); });
    QVERIFY(RunSaveAsImage(nullptr, F.P));
    QVERIFY(Yes->Handled);
    QVERIFY(ReadAll(Path).startsWith("\x89PNG"));
  }

  // A write that fails says why and is not reported as a success.
  void AFailedWriteSaysWhy() {
    TFixture F(Work, 100, 100);
    // A plain file named like a folder: any path beneath it cannot be created, so the write is
    // certain to fail.
    QFile Blocker(Work + QStringLiteral("/notafolder"));
    QVERIFY(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString Path = Blocker.fileName() + QStringLiteral("/out.png");
    Answer(Path, 2);
    QString Said;
    auto Seen = CatchWarning(Said);
    QString Written;
    QVERIFY(!RunSaveAsImage(nullptr, F.P, &Written));
    QVERIFY(Seen->Handled);
    QVERIFY(Written.isEmpty());
    QVERIFY2(Said.startsWith(TWExportTexts::Text("WWriteBad")) && Said.contains(Path), qPrintable(Said));
    // The Russian word checked here must not appear anywhere in the failure warning.
    QVERIFY(!Said.contains(QStringLiteral("успешно")));
  }

  void NothingHappensWithoutAPage() {
    // A project with no pages: both commands must return false without ever reaching the file
    // dialog hook.
    TGR32_QvoProjectView P;
    bool Asked = false;
    ExportHooks().AskImageFile = [&Asked](int&) {
      Asked = true;
      return QString();
    };
    QVERIFY(!RunSaveAsImage(nullptr, P));
    QVERIFY(!RunSaveJpeg(nullptr, P));
    QVERIFY(!Asked);
  }

  // ---- the prompt after an export

  void ThePromptOpensTheFileOrItsFolder() {
    const QString File = Work + QStringLiteral("/shown.png");
    auto OpenFile = WhenModal(QStringLiteral("WRequestOpen"), [](QWidget* W) {
      // The prompt's title must be the main caption, and every control on it must have an
      // accessible name.
      QCOMPARE(W->windowTitle(), Msg(u"LANG_MAIN_CAPTION"));
      mozaro::test::SaveScreenshot(W, QStringLiteral("RequestOpen"));
      QVERIFY(mozaro::test::ControlsWithoutAccessibleName(W).isEmpty());
      ClickButton(W, QStringLiteral("WOpenFile"));
    });
    QCOMPARE(TWRequestOpen::Ask(nullptr, File), TWRequestOpen::raOpenFile);
    QVERIFY(OpenFile->Handled);
    QCOMPARE(Opened, QList<QUrl>{QUrl::fromLocalFile(File)});

    // No file manager answers here: the folder is opened.
    Opened.clear();
    auto OpenFolder = WhenModal(QStringLiteral("WRequestOpen"),
                                [](QWidget* W) { ClickButton(W, QStringLiteral("WOpenFolder")); });
    QCOMPARE(TWRequestOpen::Ask(nullptr, File), TWRequestOpen::raOpenFolder);
    QVERIFY(OpenFolder->Handled);
    // Opening the folder records the folder that holds the file, not the file itself.
    QCOMPARE(Opened, QList<QUrl>{QUrl::fromLocalFile(Work)});

    Opened.clear();
    // Closing the window without a button yields raNone and opens nothing.
    auto Close = WhenModal(QStringLiteral("WRequestOpen"), [](QWidget* W) { mozaro::test::CloseWindow(W); });
    QCOMPARE(TWRequestOpen::Ask(nullptr, File), TWRequestOpen::raNone);
    QVERIFY(Close->Handled);
    QVERIFY(Opened.isEmpty());
  }
};

// Expands to the test program's entry point, which creates the test application and runs this
// class.
MOZARO_APP_TEST_MAIN(TSaveAsImageTest)
#include "tst_SaveAsImage.moc"
