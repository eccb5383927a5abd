// The shipped page templates and layouts: each opens as a template, has its preview beside it, its
// photos are the blank placeholder, and its words are English like the program.
#include <QDirIterator>
#include <QImageReader>
#include <QtTest>

#include "app/lang/LanguageStartup.h"
#include "app/view/ProjectView.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Text.h"
#include "engine/TGR32_CorePage.h"
#include "engine/TGR32_CoreProject.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_TextLayer.h"
#include "harness/AppHarness.h"
#include "harness/LanguageCheck.h"

using namespace mozaro;

namespace {

/// Every template archive under Data/Root, as paths relative to Data.
QStringList Archives(const QString& Root) {
  // Paths are made relative to the data folder, and sorting keeps the data rows in a stable order.
  QStringList Result;
  const QDir Data(QStringLiteral(MOZARO_DATA_DIR));
  // Sub-folders are searched, so archives at any depth are found; EachKindHasACategory then
  // requires exactly one level.
  QDirIterator It(Data.filePath(Root), {QStringLiteral("*.ctf")}, QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) Result.append(Data.relativeFilePath(It.next()));
  Result.sort();
  return Result;
}

}  // namespace

class TShippedTemplatesTest : public QObject {
  Q_OBJECT

 private slots:
  // The data folders are set up once, before any test function runs.
  void initTestCase() { app::SetupDataFolders(); }
  // After each test function, no exception may have been collected by the test application.
  void cleanup() { QVERIFY(mozaro::test::TestApp()->TakeExceptions().isEmpty()); }

  void EachKindHasACategory() {
    for (const char* Root : {"Template", "Layout"}) {
      const QStringList Found = Archives(QString::fromLatin1(Root));
      QVERIFY2(!Found.isEmpty(), Root);
      // Two slashes means Root/Category/Title.ctf: an archive straight under Root, or one folder
      // deeper, fails.
      for (const QString& A : Found) QCOMPARE(A.count(u'/'), 2);  // Root/Category/Title.ctf
    }
  }

  void EveryTemplateOpensAndHasItsPreview_data() {
    QTest::addColumn<QString>("Archive");
    for (const QString& A : Archives(QStringLiteral("Template")) + Archives(QStringLiteral("Layout")))
      QTest::newRow(qPrintable(A)) << A;
  }
  void EveryTemplateOpensAndHasItsPreview() {
    QFETCH(QString, Archive);
    const QString Path = QDir(QStringLiteral(MOZARO_DATA_DIR)).filePath(Archive);

    // The preview sits beside the archive under the full archive name plus ".jpg", as in
    // "Title.ctf.jpg".
    QImageReader Preview(Path + QStringLiteral(".jpg"));
    QCOMPARE(Preview.format(), QByteArray("jpeg"));
    const QSize Size = Preview.size();
    QVERIFY(Size.width() > 0 && Size.height() > 0);
    QVERIFY(Size.width() <= 256 && Size.height() <= 256);
    // Neither side exceeds 256 and at least one side equals it, so a 256x180 preview passes and a
    // 200x150 one fails.
    QVERIFY(Size.width() == 256 || Size.height() == 256);
    QVERIFY2(QFileInfo(Path).size() < 64 * 1024, "a shipped template stays small");

    app::ProjectView View;
    TGR32_CoreProject& P = View.Project();
    P.Loaded();
    QVERIFY2(P.Load(Path, false), qPrintable(P.LastError()));
    QVERIFY(!P.Modifed());
    int Pages = 0, Photos = 0;
    for (const auto& Page : P.Pages()) {
      // Pages marked deleted are skipped and are not counted.
      if (Page->Deleted()) continue;
      ++Pages;
      for (TCustomLayer* L : Page->Layers()) {
        if (auto* Photo = dynamic_cast<TGR32_PictureLayer*>(L)) {
          ++Photos;
          // Every photo must still point at the blank placeholder image, not at a real picture.
          QVERIFY2(Photo->Picture().Name().endsWith(TGR32_Bitmap::BlankImageName), qPrintable(Photo->Picture().Name()));
        }
        if (auto* Words = dynamic_cast<TGR32_TextLayer*>(L))
          QVERIFY2(!mozaro::test::HasCyrillic(Words->Text().Text()), qPrintable(Words->Text().Text()));
      }
    }
    // Each template must have exactly one live page with at least one photo on it.
    QCOMPARE(Pages, 1);
    QVERIFY(Photos > 0);
  }
};

MOZARO_APP_TEST_MAIN(TShippedTemplatesTest)
#include "tst_ShippedTemplates.moc"
