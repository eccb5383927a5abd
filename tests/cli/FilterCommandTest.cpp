// "mozaro-cli filter": what --list prints is what --apply takes, and values are judged by the
// parameter's declared kind and range.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace mozaro::test {
namespace {

// Each test gets its own temporary directory holding a 6 × 4 input picture. The program runs with
// that directory as its working directory, so the relative names in.png and out.png resolve inside
// it.
class FilterCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    QImage I(6, 4, QImage::Format_RGB32);
    I.fill(qRgb(200, 120, 40));
    // The picture is one solid colour. A failed save stops the test before the program is run
    // against a missing file.
    ASSERT_TRUE(I.save(Dir.filePath(QStringLiteral("in.png"))));
  }

  /// Exit code, and stdout or (when it failed) stderr.
  std::pair<int, QString> Run(const QStringList& Args) {
    QProcess P;
    P.setWorkingDirectory(Dir.path());
    P.start(QStringLiteral(MOZARO_CLI), Args);
    // The wait is at most 60 seconds. A timeout is reported with the arguments, but the test goes
    // on and the exit status decides the code.
    EXPECT_TRUE(P.waitForFinished(60000)) << Args.join(' ').toStdString();
    // A crash or kill yields -1, which never equals the 0 or 2 the tests expect.
    const int Code = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    // Only one stream comes back: stdout on success (what --list prints) or stderr otherwise (the
    // reason a spec was refused).
    return {Code, QString::fromUtf8(Code == 0 ? P.readAllStandardOutput() : P.readAllStandardError())};
  }
  std::pair<int, QString> Apply(const QString& Spec) {
    // Every call writes to the same out.png. The whole spec is passed as the single argument after
    // --apply.
    return Run({"filter", "in.png", "-o", "out.png", "--force", "--apply", Spec});
  }

  QTemporaryDir Dir;
};

TEST_F(FilterCommand, EveryListedLineIsAcceptedByApply) {
  const auto [Code, Out] = Run({"filter", "--list"});
  ASSERT_EQ(Code, 0);
  const QStringList Lines = Out.split(u'\n', Qt::SkipEmptyParts);
  // This count fixes how many lines --list prints, so listing another filter means changing 19
  // here.
  ASSERT_EQ(Lines.size(), 19);
  for (const QString& Line : Lines) {
    // Everything from the first two spaces followed by "#" is cut off. For example,
    // "Gamma:Gamma=0.5  # note" becomes "Gamma:Gamma=0.5".
    const QString Spec = Line.section(QStringLiteral("  #"), 0, 0).trimmed();
    const auto [C, Err] = Apply(Spec);
    EXPECT_EQ(C, 0) << Spec.toStdString() << ": " << Err.toStdString();
  }
}

// Each row gives a spec, the exit code it must yield and a fragment that the returned text must
// contain.
TEST_F(FilterCommand, ValuesAreJudgedByKindAndRange) {
  struct TCase {
    const char* Spec;
    int Code;
    const char* Err;
  };
  const TCase Cases[] = {
      {"Monochrome:AColor=$FFFFFFFF:BColor=$ff000000", 0, ""},  // as --list prints colours
      {"Monochrome:AColor=#102030:BColor=#80FFFFFF", 0, ""},
      {"Monochrome:AColor=white", 2, "is not a colour"},
      {"Monochrome:AColor=$123456789", 2, "is not a colour"},
      {"Gamma:Gamma=0.5", 0, ""},
      {"Gamma:Gamma=7,01", 2, "outside 0 … 7"},
      {"Contrast:Amount=255", 0, ""},
      {"Contrast:Amount=256", 2, "outside 0 … 255"},
      {"Contrast:Amount=2.5", 2, "not a whole number"},
      {"Sharpen:Intensity=99999999999", 2, "not a whole number"},
      {"Sharpen:Neighbourhood=40", 0, ""},  // no dialog range: anything the file could hold
      {"HSLCorrect:Hue=-180", 0, ""},
      {"HSLCorrect:Hue=-181", 2, "outside -180 … 180"},
      {"AncientPhoto:DrawPaper=0", 0, ""},
      {"AncientPhoto:DrawPaper=2", 2, "outside 0 … 1"},
      {"GausianBlur:Radius=0.2165", 0, ""},
  };
  for (const TCase& C : Cases) {
    const auto [Code, Err] = Apply(QString::fromUtf8(C.Spec));
    EXPECT_EQ(Code, C.Code) << C.Spec << ": " << Err.toStdString();
    // An empty fragment is contained in any string, so rows expecting success are checked by their
    // code alone.
    EXPECT_TRUE(Err.contains(QString::fromUtf8(C.Err))) << C.Spec << ": " << Err.toStdString();
  }
}

// The input pixels are 200, 120, 40, so a BColor that failed to arrive would show as a different
// pixel here.
TEST_F(FilterCommand, ColourParameterReachesThePicture) {
  // Level 255: every pixel takes BColor.
  const auto [Code, Err] = Apply(QStringLiteral("Monochrome:Level=255:BColor=$FF336699"));
  ASSERT_EQ(Code, 0) << Err.toStdString();
  // qRgb is opaque, matching the FF alpha in the spec. Pixel (2, 2) lies inside the 6 × 4 picture.
  EXPECT_EQ(QImage(Dir.filePath(QStringLiteral("out.png"))).pixel(2, 2), qRgb(0x33, 0x66, 0x99));
}

}  // namespace
}  // namespace mozaro::test
