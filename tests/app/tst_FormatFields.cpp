// The format fields: unit conversion without drift, the page-side limits, the margins' limits and
// finding the preset that shows what the fields show.
#include <QtTest>

#include "app/dialogs/FormatFields.h"
#include "harness/AppHarness.h"

using namespace mozaro;
using namespace mozaro::app;
using enum TGR32_PageFormatUnits;

namespace {

// Walks the page presets in order and returns the index of the first one whose caption equals
// Caption exactly, so a duplicated caption yields the earlier item; -1 when nothing matches or the
// list is empty.
int CaptionIndex(const TManagerPreset& Manager, QStringView Caption) {
  for (int I = 0; I < Manager.Page().Count(); ++I)
    if (Manager.Page().Items(I).Caption() == Caption) return I;
  return -1;
}

}  // namespace

// Every slot reads the one catalogue that initTestCase loads into Manager, so the expected indexes
// and the A4 preset come from the shipped English preset file, not from anything built here.
class TestFormatFields : public QObject {
  Q_OBJECT

 private:
  // Loaded once and never changed; MatchingByWhatTheUserSees copies it into a separate manager
  // before altering a preset, so later slots still see the shipped values.
  TManagerPreset Manager;

 private slots:
  // Stops the whole run early when the shipped file cannot be read or holds four or fewer page
  // presets, since the lookups below would then fail for a reason unrelated to the fields.
  void initTestCase() { QVERIFY(Manager.LoadSon(QStringLiteral(MOZARO_DATA_DIR "/Language/Eng/Preset.son")) && Manager.Page().Count() > 4); }

  // Traces 210 mm through each unit: 210 / 25.4 = 8.2677 in, shown as "8,27"; 21 cm; 8.2677 × 300
  // = 2480.3 px, shown as "2480,00". The text uses a comma and two places, and pixels are shown
  // rounded to a whole number.
  void ConversionKeepsTheExactValue() {
    TFormatNumber N;
    N.SetText(QStringLiteral("210"), pfuMm);
    QVERIFY(N.Convert(pfuInch, 300));
    QCOMPARE(N.Text(), QStringLiteral("8,27"));
    QVERIFY(N.Convert(pfuCm, 300));
    QCOMPARE(N.Text(), QStringLiteral("21,00"));
    QVERIFY(N.Convert(pfuPx, 300));
    QCOMPARE(N.Text(), QStringLiteral("2480,00"));
    // Back and forth many times: no drift.
    for (int I = 0; I < 20; ++I) {
      QVERIFY(N.Convert(pfuInch, 300));
      QVERIFY(N.Convert(pfuMm, 300));
    }
    // Forty more conversions still end at exactly 210, so the number is carried forward rather
    // than read back from rounded text. Re-reading "8,27" in would give 210.058 mm and drift
    // further with each pass.
    QCOMPARE(N.Text(), QStringLiteral("210,00"));
    QVERIFY(qAbs(*N.Value() - 210.0) < 1e-9);
  }

  // SetValue keeps the precise value behind the rounded text and leaves the field untouched.
  // SetText replaces that value with whatever the text parses to, and a dot is accepted as the
  // decimal mark as well as a comma.
  void TypingReplacesTheExactValue() {
    TFormatNumber N;
    N.SetValue(8.2677165, pfuInch);
    QCOMPARE(N.Text(), QStringLiteral("8,27"));
    QVERIFY(N.Untouched());
    N.SetText(QStringLiteral("8.5"), pfuInch);
    QVERIFY(!N.Untouched());
    QCOMPARE(*N.Value(), 8.5);
    // Unreadable text leaves no value, and a failed Convert changes neither the text nor the
    // units, so what the user typed stays on screen.
    N.SetText(QStringLiteral("abc"), pfuInch);
    QVERIFY(!N.Value());
    QVERIFY(!N.Convert(pfuMm, 300));
    QCOMPARE(N.Text(), QStringLiteral("abc"));
    QCOMPARE(N.Units(), pfuInch);
    // Pixels need a resolution; lengths among themselves do not.
    N.SetText(QStringLiteral("10"), pfuCm);
    QVERIFY(!N.Convert(pfuPx, 0));
    QVERIFY(N.Convert(pfuMm, 0));
    QCOMPARE(N.Text(), QStringLiteral("100,00"));
  }

  void AnUntouchedFieldKeepsFractionalPixels() {
    // A page of 1000,4 px shows 1000 and stays 1000,4 until the user types.
    TFormatNumber N;
    // The shown text rounds to 1000, but the stored value stays 1000.4 while the field is
    // untouched.
    N.SetValue(1000.4, pfuPx);
    QCOMPARE(N.Text(), QStringLiteral("1000,00"));
    QCOMPARE(*N.Value(), 1000.4);
    // Feeding the shown text back in counts as typing, so the value becomes the rounded 1000.
    N.SetText(N.Text(), pfuPx);
    QCOMPARE(*N.Value(), 1000.0);
  }

  // Page sides are valid from 100 to 10000 px inclusive, counted in pixels at the given dpi. 8 mm
  // at 300 dpi is 8 / 25.4 × 300 = 94.5 px, below the limit. 40 in at 300 dpi is 12000 px, above
  // it. "8,5" in gives 2550 px. A letter O in the number, blank text, "inf" and a zero resolution
  // are all rejected.
  void PageSideLimits_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Units");
    QTest::addColumn<double>("Dpi");
    QTest::addColumn<bool>("Valid");
    QTest::newRow("99 px") << "99" << int(pfuPx) << 96.0 << false;
    QTest::newRow("100 px") << "100" << int(pfuPx) << 96.0 << true;
    QTest::newRow("10000 px") << "10000" << int(pfuPx) << 96.0 << true;
    QTest::newRow("10001 px") << "10001" << int(pfuPx) << 96.0 << false;
    QTest::newRow("210 mm at 300 dpi") << "210" << int(pfuMm) << 300.0 << true;
    QTest::newRow("8 mm at 300 dpi is 94 px") << "8" << int(pfuMm) << 300.0 << false;
    QTest::newRow("comma") << "8,5" << int(pfuInch) << 300.0 << true;
    QTest::newRow("too large in inches") << "40" << int(pfuInch) << 300.0 << false;
    QTest::newRow("blank") << "" << int(pfuMm) << 300.0 << false;
    QTest::newRow("garbage") << "21O" << int(pfuMm) << 300.0 << false;
    QTest::newRow("infinite") << "inf" << int(pfuPx) << 96.0 << false;
    QTest::newRow("no resolution") << "210" << int(pfuMm) << 0.0 << false;
  }
  // Units travel through the data table as an int and are cast back to the enum before the call.
  void PageSideLimits() {
    QFETCH(QString, Text);
    QFETCH(int, Units);
    QFETCH(double, Dpi);
    QFETCH(bool, Valid);
    QCOMPARE(PageSideValid(Text, TGR32_PageFormatUnits(Units), Dpi), Valid);
  }

  // As tested, margins run from 0 to 1000 with both ends accepted, at most two decimal places
  // ("12,255" fails), and no negatives. A rejected string returns an empty result rather than a
  // clamped number.
  void MarginLimits() {
    QCOMPARE(ParseBounded(u"0", MinMargin, MaxMargin), 0.0);
    QCOMPARE(ParseBounded(u"1000", MinMargin, MaxMargin), 1000.0);
    QCOMPARE(ParseBounded(u"12,25", MinMargin, MaxMargin), 12.25);
    QVERIFY(!ParseBounded(u"12,255", MinMargin, MaxMargin));
    QVERIFY(!ParseBounded(u"1000,01", MinMargin, MaxMargin));
    QVERIFY(!ParseBounded(u"-1", MinMargin, MaxMargin));
  }

  // Matching compares the parsed numbers, so "297,00" and "210.0" hit A4. Units, quality and
  // orientation must agree as well. A difference of 0,01 misses, a blank side misses, and no match
  // returns -1.
  void MatchingByWhatTheUserSees() {
    // "A4" of the shipped catalogue: 297 × 210 mm, 300 dpi, portrait.
    const int A4 = CaptionIndex(Manager, u"A4");
    QVERIFY(A4 >= 0);
    QCOMPARE(MatchPagePreset(Manager, {"297", "210", "mm", "300 dpi", "Portrait"}), A4);
    QCOMPARE(MatchPagePreset(Manager, {"297,00", "210.0", "mm", "300 dpi", "Portrait"}), A4);
    QCOMPARE(MatchPagePreset(Manager, {"297", "210", "mm", "300 dpi", "Landscape"}), -1);
    QCOMPARE(MatchPagePreset(Manager, {"297", "210", "mm", "150 dpi", "Portrait"}), -1);
    QCOMPARE(MatchPagePreset(Manager, {"297,01", "210", "mm", "300 dpi", "Portrait"}), -1);
    QCOMPARE(MatchPagePreset(Manager, {"", "210", "mm", "300 dpi", "Portrait"}), -1);
    // A preset whose numbers cannot be read is passed over, not the end of the search.
    TManagerPreset Broken;
    Broken.Assign(Manager);
    Broken.Page().Items(0).SetWidth(QStringLiteral("wide"));
    QCOMPARE(MatchPagePreset(Broken, {"297", "210", "mm", "300 dpi", "Portrait"}), A4);
  }

  // These indexes follow the shipped vocabulary: cm is at 2, 300 dpi at 3, 600 dpi at 4 and
  // portrait at 1. A resolution not in the list, such as 299, gives -1.
  void VocabularyLookups() {
    QCOMPARE(UnitsIndexOf(Manager, pfuCm), 2);
    QCOMPARE(QualityIndexOf(Manager, 300.0f), 3);
    QCOMPARE(QualityIndexOf(Manager, 299.0f), -1);
    QCOMPARE(OrientationIndexOf(Manager, TGR32_PageFormatOrientation::pfoPortrait), 1);
    QCOMPARE(QualityIndexOf(Manager, u"600 dpi"), 4);
    // Own captions print whole resolutions without decimals and fractional ones with a comma and
    // two places, followed by " dpi".
    QCOMPARE(OwnQualityCaption(200), QStringLiteral("200 dpi"));
    QCOMPARE(OwnQualityCaption(72.5f), QStringLiteral("72,50 dpi"));
    // Own captions read back; anything else is no own caption.
    QCOMPARE(OwnQualityValue(u"200 dpi"), 200.0f);
    QCOMPARE(OwnQualityValue(u"72,50 dpi"), 72.5f);
    QVERIFY(!OwnQualityValue(u"200dpi"));
    QVERIFY(!OwnQualityValue(u"0 dpi"));
    QVERIFY(!OwnQualityValue(u"72.5 dpi"));
    // Only unit abbreviations such as cm and px are recognised; any other word gives an empty
    // result.
    QCOMPARE(OwnUnitsValue(u"cm"), pfuCm);
    QCOMPARE(OwnUnitsValue(u"px"), pfuPx);
    QVERIFY(!OwnUnitsValue(u"Zoll"));
  }
};

MOZARO_APP_TEST_MAIN(TestFormatFields)
#include "tst_FormatFields.moc"
