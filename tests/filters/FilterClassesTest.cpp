// The nineteen filter classes: register order, descriptions, defaults, tags, history,
// Assign, and the filters that reach beyond the pixel arithmetic (masks, distortions, blur).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <random>

#include "ImageCompare.h"
#include "TStandInOwner.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FilterRegister.h"
#include "filters/FilterClasses.h"
#include "filters/FilterKernels.h"
#include "filters/SingleParameterFilters.h"
#include "filters/TGR32_AncientPhotoFilter.h"
#include "filters/TGR32_GausianBlurFilter.h"
#include "filters/TGR32_GrayScaleFilter.h"
#include "filters/TGR32_HSLCorrectFilter.h"
#include "filters/TGausianBlur.h"
#include "raster/TResampler.h"
#include "storage/TManagerFolder.h"
#include "storage/TSonTag.h"

namespace mozaro {
namespace {

using TTags = std::vector<std::pair<QString, QString>>;

// One row per filter class. Name must equal the created filter's ClassName(), and Description is
// compared after UTF-8 decoding. Defaults and Changed hold the same tag names in the order the
// filter writes them, because tree comparisons and the index-by-index parameter check depend on
// that order.
struct TClassCase {
  const char* Name;
  const char* Description;
  TTags Defaults;  // the class's own tags as a new filter writes them
  TTags Changed;   // other valid values, in the same order
};

// The function-local static is built on the first call and shared by every test. Its row order is
// the registration order that RegisterHoldsTheClassesInOrder expects. Decimal values use a comma,
// and colours are written as "$" plus eight hex digits. Rows with empty lists are for filters that
// write only Caption and Enable.
const std::vector<TClassCase>& Classes() {
  static const std::vector<TClassCase> List = {
      {"TGR32_AutoContrastFilter", "Автоконтраст", {}, {}},
      {"TGR32_NegativeFilter", "Негатив", {}, {}},
      {"TGR32_HSLCorrectFilter",
       "Оттенки",
       {{"Hue", "15"}, {"Saturation", "10"}, {"Lightness", "5"}},
       {{"Hue", "-30"}, {"Saturation", "200"}, {"Lightness", "-7"}}},
      {"TGR32_BCSCorrectFilter",
       "Яркость...",
       {{"Brightness", "15"}, {"Contrast", "10"}, {"Saturation", "5"}},
       {{"Brightness", "40"}, {"Contrast", "60"}, {"Saturation", "120"}}},
      {"TGR32_GammaFilter", "Гамма", {{"Gamma", "1"}}, {{"Gamma", "2,5"}}},
      {"TGR32_ColorizeFilter",
       "Колоризация",
       {{"Hue", "50"}, {"Saturation", "50"}, {"Luminosity", "0,5"}},
       {{"Hue", "200"}, {"Saturation", "30"}, {"Luminosity", "0,1"}}},
      {"TGR32_SharpenFilter",
       "Sharpen",
       {{"Intensity", "20"}, {"Neighbourhood", "10"}},
       {{"Intensity", "35"}, {"Neighbourhood", "4"}}},
      {"TGR32_AncientPhotoFilter",
       "Старинное фото",
       {{"ImageIndex", "1"},
        {"DrawPaper", "1"},
        {"PaperColor", "$FFFFFFFF"},
        {"Hue", "50"},
        {"Saturation", "50"},
        {"Luminosity", "0,5"}},
       {{"ImageIndex", "2"},
        {"DrawPaper", "0"},
        {"PaperColor", "$FFEEDDCC"},
        {"Hue", "30"},
        {"Saturation", "70"},
        {"Luminosity", "0,8"}}},
      {"TGR32_ContrastFilter", "Контраст", {{"Amount", "0"}}, {{"Amount", "77"}}},
      {"TGR32_SaturationFilter", "Насыщенность", {{"Amount", "0"}}, {{"Amount", "78"}}},
      {"TGR32_LightnessFilter", "Осветлить", {{"Amount", "0"}}, {{"Amount", "79"}}},
      {"TGR32_DarknessFilter", "Затемнить", {{"Amount", "0"}}, {{"Amount", "80"}}},
      {"TGR32_GrayScaleFilter", "Обесцветить", {}, {}},
      {"TGR32_MonochromeFilter",
       "Монохромный",
       {{"Level", "127"}, {"AColor", "$FFFFFFFF"}, {"BColor", "$FF000000"}},
       {{"Level", "99"}, {"AColor", "$FF102030"}, {"BColor", "$80FFFFFF"}}},
      {"TGR32_FishEyeFilter", "Рыбий глаз", {{"Scale", "0,5"}}, {{"Scale", "0,25"}}},
      {"TGR32_BloatFilter", "Раздуть", {{"Scale", "0,5"}}, {{"Scale", "-0,125"}}},
      {"TGR32_DisturbanceFilter", "Волнение", {{"Scale", "10"}}, {{"Scale", "7"}}},
      // Single-precision values widened and written with 15 significant digits.
      {"TGR32_TwirlFilter", "Закручивание", {{"Scale", "0,00999999977648258"}}, {{"Scale", "0,125"}}},
      {"TGR32_GausianBlurFilter",
       "Размытие",
       {{"Radius", "0,100000001490116"}, {"KernelSize", "3"}},
       {{"Radius", "0,5"}, {"KernelSize", "5"}}},
  };
  return List;
}

/// A filter's tag as the collection writes it.
void AddFilterTag(TSonTag& Parent, const char* Class, const QString& Caption, bool Enable, const TTags& Tags) {
  // Writes Caption, then Enable, then the class's own tags, which is the order
  // DescriptionsAndDefaultTags expects from SaveSonTags. Trees built here can therefore be
  // compared with saved ones through SameTree. The child tag is named after the class.
  TSonTag& T = Parent.CreateTag(QString::fromLatin1(Class));
  T.Add(QStringLiteral("Caption"), Caption);
  T.AddBool(QStringLiteral("Enable"), Enable);
  for (const auto& [Name, Value] : Tags) T.Add(Name, Value);
}

// Renders a tree as indented "Name=Value" lines, two spaces per depth level, recursing into
// children. It is used only in failure messages. For example, a root X with one child Caption=c
// gives "X=" followed by "  Caption=c".
QString Dump(const TSonTag& T, int Depth = 0) {
  QString S = QString(Depth * 2, u' ') + T.Name() + u'=' + T.Value() + u'\n';
  for (const TSonTag& C : T) S += Dump(C, Depth + 1);
  return S;
}

// Members are constructed in declaration order. History must exist before Owner takes its address,
// and Owner must exist before Filters is built on it. SetUp registers the classes before each test
// and enables History, so setters record undo entries.
class FilterClassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRasterClasses();
    RegisterFilterClasses();
    History.SetEnable(true);
  }
  TGR32_History History;
  test::TStandInOwner Owner{&History};
  TGR32_FilterCollection Filters{&Owner};
};

TEST_F(FilterClassesTest, RegisterHoldsTheClassesInOrder) {
  // SetUp has already registered once, so this call checks that registering again creates no
  // duplicates. The "TGR32_" prefix filter leaves out any other registered classes from the count.
  RegisterFilterClasses();  // a second call adds nothing
  std::vector<std::string_view> Names;
  for (const TGR32_FilterClass& C : FilterClasses())
    if (C.Name.starts_with("TGR32_")) Names.push_back(C.Name);
  ASSERT_EQ(Names.size(), Classes().size());
  for (size_t I = 0; I < Names.size(); ++I) EXPECT_EQ(Names[I], Classes()[I].Name);
}

TEST_F(FilterClassesTest, DescriptionsAndDefaultTags) {
  // The expected Caption is read back from the new filter itself, so only Enable "1" and the class
  // defaults are fixed by the table.
  for (const TClassCase& C : Classes()) {
    const TGR32_FilterClass* Class = FindFilterClass(QString::fromLatin1(C.Name));
    ASSERT_NE(Class, nullptr) << C.Name;
    std::unique_ptr<TGR32_CoreFilter> F = Class->Create();
    EXPECT_EQ(F->ClassName(), C.Name);
    EXPECT_EQ(F->Description(), QString::fromUtf8(C.Description)) << C.Name;
    EXPECT_TRUE(F->Enable());
    TSonTag Written(QStringLiteral("X")), Expected(QStringLiteral("X"));
    F->SaveSonTags(Written);
    Expected.Add(QStringLiteral("Caption"), F->Caption());
    Expected.Add(QStringLiteral("Enable"), QStringLiteral("1"));
    for (const auto& [Name, Value] : C.Defaults) Expected.Add(Name, Value);
    EXPECT_TRUE(Written.SameTree(Expected)) << Dump(Written).toStdString();
  }
}

TEST_F(FilterClassesTest, ParameterListNamesTheWrittenTagsAndTheirDefaults) {
  // The list the CLI and the filter dialog read is the one the tags are written from.
  for (const TClassCase& C : Classes()) {
    // The result is dereferenced without a check; DescriptionsAndDefaultTags asserts that every
    // class is found.
    std::unique_ptr<TGR32_CoreFilter> F = FindFilterClass(QString::fromLatin1(C.Name))->Create();
    const std::span<const TFilterParameter> Params = F->Parameters();
    ASSERT_EQ(Params.size(), C.Defaults.size()) << C.Name;
    for (size_t I = 0; I < Params.size(); ++I) {
      const TFilterParameter& P = Params[I];
      EXPECT_EQ(P.Name, C.Defaults[I].first) << C.Name;
      QString Written = C.Defaults[I].second;
      // Colour tags drop the "$" and parse as hex, so "$FFFFFFFF" gives 4294967295. Other tags
      // swap the comma for a point, so "0,5" gives 0.5. The 1e-8 tolerance covers single-precision
      // defaults such as 0.1f, which are written as "0,100000001490116".
      const double Value = P.Kind == TFilterParameterKind::fpkColor ? double(Written.mid(1).toUInt(nullptr, 16))
                                                                    : Written.replace(u',', u'.').toDouble();
      // Single-precision defaults are written widened.
      EXPECT_NEAR(P.Default, Value, 1e-8) << C.Name << " " << P.Name.toString().toStdString();
      // Only shown parameters are range-checked. Hidden ones carry no dialog range, so a default
      // like Sharpen's Intensity 20 is not tested against one.
      if (P.Shown) {
        EXPECT_TRUE(P.InRange(P.Default)) << C.Name;
      }
    }
  }
}

TEST_F(FilterClassesTest, DialogRangesAreDeclaredWithTheParameters) {
  using enum TFilterParameterKind;
  struct TRangeCase {
    const char* Class;
    const char* Name;
    TFilterParameterKind Kind;
    bool Shown;
    double Min, Max, Step;
    bool Clamped;
  };
  // For rows with Shown false, the Min, Max and Step columns are never compared, because the loop
  // continues before those checks. PaperColor's maximum 4294967295 is 0xFFFFFFFF, the full 32-bit
  // colour range. Only the two HSL rows expect clamping.
  const TRangeCase Cases[] = {
      {"TGR32_GammaFilter", "Gamma", fpkFloat, true, 0, 7, 0.01, false},
      {"TGR32_HSLCorrectFilter", "Hue", fpkInteger, true, -180, 180, 1, true},
      {"TGR32_HSLCorrectFilter", "Lightness", fpkInteger, true, -255, 255, 1, true},
      {"TGR32_BCSCorrectFilter", "Contrast", fpkInteger, true, 0, 100, 1, false},
      {"TGR32_ColorizeFilter", "Luminosity", fpkDouble, true, 0, 1, 0.01, false},
      {"TGR32_SharpenFilter", "Intensity", fpkInteger, false, 0, 0, 1, false},
      {"TGR32_AncientPhotoFilter", "DrawPaper", fpkBoolean, true, 0, 1, 1, false},
      {"TGR32_AncientPhotoFilter", "PaperColor", fpkColor, true, 0, 4294967295.0, 1, false},
      {"TGR32_ContrastFilter", "Amount", fpkInteger, true, 0, 255, 1, false},
      {"TGR32_MonochromeFilter", "Level", fpkInteger, true, 0, 255, 1, false},
      {"TGR32_FishEyeFilter", "Scale", fpkFloat, false, 0, 0, 1, false},
      {"TGR32_BloatFilter", "Scale", fpkFloat, true, -0.1, 0.5, 0.01, false},
      {"TGR32_DisturbanceFilter", "Scale", fpkFloat, true, 1, 11, 0.01, false},
      {"TGR32_TwirlFilter", "Scale", fpkFloat, true, 0, 0.5, 0.01, false},
      {"TGR32_GausianBlurFilter", "KernelSize", fpkInteger, false, 0, 0, 1, false},
  };
  for (const TRangeCase& C : Cases) {
    std::unique_ptr<TGR32_CoreFilter> F = FindFilterClass(QString::fromLatin1(C.Class))->Create();
    const TFilterParameter* P = nullptr;
    // The linear search keeps the last parameter with a matching name. P points into the span that
    // F returns, so it is used only while F is alive inside this iteration.
    for (const TFilterParameter& Q : F->Parameters())
      if (Q.Name == QLatin1StringView(C.Name)) P = &Q;
    ASSERT_NE(P, nullptr) << C.Class << " " << C.Name;
    EXPECT_EQ(P->Kind, C.Kind) << C.Class << " " << C.Name;
    EXPECT_EQ(P->Shown, C.Shown) << C.Class << " " << C.Name;
    EXPECT_EQ(P->Clamped, C.Clamped) << C.Class << " " << C.Name;
    if (!C.Shown) continue;
    EXPECT_EQ(P->Min, C.Min) << C.Class << " " << C.Name;
    EXPECT_EQ(P->Max, C.Max) << C.Class << " " << C.Name;
    EXPECT_EQ(P->Step, C.Step) << C.Class << " " << C.Name;
  }
}

TEST_F(FilterClassesTest, TagsRoundTripForEveryClass) {
  // Loads every class at once with Enable off and the Changed values, then saves. The result must
  // equal the input tag for tag, so loading must keep class order, captions and every non-default
  // value.
  TSonTag Tree(QStringLiteral("Filters"));
  for (const TClassCase& C : Classes())
    AddFilterTag(Tree, C.Name, QStringLiteral("Эффект ") + C.Name, false, C.Changed);
  Filters.LoadSonTags(Tree);
  ASSERT_EQ(Filters.Count(), int(Classes().size()));
  TSonTag Again(QStringLiteral("Filters"));
  Filters.SaveSonTags(Again);
  EXPECT_TRUE(Again.SameTree(Tree)) << Dump(Again).toStdString();
}

TEST_F(FilterClassesTest, UndoAllReturnsEveryParameterAndRedoAllBringsItBack) {
  for (const TClassCase& C : Classes()) {
    // A separate collection is made per class, but all of them share Owner and the fixture's
    // History.
    TGR32_FilterCollection One(&Owner);
    TSonTag Tree(QStringLiteral("Filters"));
    AddFilterTag(Tree, C.Name, QStringLiteral("x"), true, C.Changed);
    One.LoadSonTags(Tree);
    ASSERT_EQ(One.Count(), 1);
    // The expected caption is built from the counter's current value. The test expects the fully
    // undone filter to carry this caption, so the filter's initial caption must have been numbered
    // with this counter value.
    const QString Caption = QStringLiteral("Еффект №%1").arg(TGR32_CoreFilter::CaptionCounter());
    while (History.UndoEnable()) History.Undo();
    TSonTag Undone(QStringLiteral("Filters"));
    One.SaveSonTags(Undone);
    EXPECT_EQ(Undone.Count(), 0) << "creation undone: the filter is not written\n" << Dump(Undone).toStdString();
    // Every parameter is back at the class default (the hidden filter itself, written directly).
    TSonTag Hidden(QStringLiteral("Filters")), Initial(QStringLiteral("Filters"));
    // The filter object still exists at index 0 after the undo. Writing it directly shows its
    // state, which must be Enable "0" with the class defaults.
    One.Items(0).SaveSonTags(Hidden.CreateTag(QString::fromLatin1(C.Name)));
    AddFilterTag(Initial, C.Name, Caption, false, C.Defaults);
    EXPECT_TRUE(Hidden.SameTree(Initial)) << Dump(Hidden).toStdString();
    while (History.RedoEnable()) History.Redo();
    TSonTag Redone(QStringLiteral("Filters"));
    One.SaveSonTags(Redone);
    EXPECT_TRUE(Redone.SameTree(Tree)) << Dump(Redone).toStdString();
    // Clearing the history stops the next class's undo loop from reaching entries made for this
    // class.
    History.Clear();
  }
}

TEST_F(FilterClassesTest, AssignCopiesParametersOfTheSameClassOnly) {
  for (const TClassCase& C : Classes()) {
    TSonTag Tree(QStringLiteral("Filters"));
    AddFilterTag(Tree, C.Name, QStringLiteral("src"), true, C.Changed);
    // Source has no owner, while Target is attached to Owner. Copying from the first into the
    // second must still reproduce the loaded tags.
    TGR32_FilterCollection Source;
    Source.LoadSonTags(Tree);
    TGR32_FilterCollection Target(&Owner);
    Target.Assign(Source);
    TSonTag Copied(QStringLiteral("Filters"));
    Target.SaveSonTags(Copied);
    EXPECT_TRUE(Copied.SameTree(Tree)) << Dump(Copied).toStdString();
  }
  // Across classes only caption, description and switch travel.
  auto& Gamma = Filters.Create<TGR32_GammaFilter>();
  TGR32_TwirlFilter Twirl;
  Twirl.SetEnable(false);
  Gamma.Assign(Twirl);
  EXPECT_EQ(Gamma.Get(), 1.0f);
  EXPECT_EQ(Gamma.Description(), u"Закручивание");
  EXPECT_FALSE(Gamma.Enable());
}

// A same-class Assign here adds no history entry but still notifies the owner, which is seen as
// Owner.Keys becoming non-empty after being cleared.
TEST_F(FilterClassesTest, GammaAndPaperAreAssignedWithoutHistoryButNotified) {
  auto& Gamma = Filters.Create<TGR32_GammaFilter>();
  TGR32_GammaFilter Source;
  Source.Set(2.0f);
  Source.SetCaption(Gamma.Caption());
  Owner.Keys.clear();
  const int Entries = History.Count();
  Gamma.Assign(Source);
  EXPECT_EQ(Gamma.Get(), 2.0f);
  EXPECT_EQ(History.Count(), Entries);  // nothing recorded
  EXPECT_FALSE(Owner.Keys.isEmpty());   // but the layer rebuilds

  auto& Photo = Filters.Create<TGR32_AncientPhotoFilter>();
  TGR32_AncientPhotoFilter Other;
  Other.SetDrawPaper(false);
  Other.SetPaperColor(0xFF123456u);
  Other.SetHue(10);
  Photo.Assign(Other);
  // The single Undo reverts the Ancient Photo Assign. Hue returns to its default 50, while
  // DrawPaper and PaperColor keep the assigned values because they were not recorded.
  History.Undo();  // caption and hue come back; paper settings stay
  EXPECT_EQ(Photo.Hue(), 50);
  EXPECT_FALSE(Photo.DrawPaper());
  EXPECT_EQ(Photo.PaperColor(), 0xFF123456u);
}

// Each setter clamps before storing: Hue to ±180, and Saturation and Lightness to ±255. So 500
// gives 180, -1000 gives -255 and 70000 gives 255.
TEST_F(FilterClassesTest, HSLSettersClampBeforeComparing) {
  auto& F = Filters.Create<TGR32_HSLCorrectFilter>();
  F.SetHue(500);
  F.SetSaturation(-1000);
  F.SetLightness(70000);
  EXPECT_EQ(F.Hue(), 180);
  EXPECT_EQ(F.Saturation(), -255);
  EXPECT_EQ(F.Lightness(), 255);
  const int Entries = History.Count();
  // 181 clamps to 180, which equals the current value, so no history entry is made.
  F.SetHue(181);  // clamps to the current value: nothing recorded
  EXPECT_EQ(History.Count(), Entries);
}

TEST_F(FilterClassesTest, FreeStandingFilterPaintsAnyBitmap) {
  TGR32_GrayScaleFilter Grey;
  TGR32_Bitmap B;
  B.SetSize(2, 1);
  B.SetPixel(0, 0, Color32(0, 255, 0, 30));
  Grey.DoPaint(B);
  // Pure green becomes grey 150 on each colour channel, and alpha 30 passes through unchanged.
  EXPECT_EQ(B.Pixel(0, 0), Color32(150, 150, 150, 30));
  TGR32_Bitmap Empty;
  // Painting an empty bitmap must do nothing and leave it empty.
  Grey.DoPaint(Empty);
  EXPECT_TRUE(Empty.Empty());
}

/// An opaque random picture (bitmaps do not copy, so this one is made in place).
struct TRandomBitmap : TGR32_Bitmap {
  // Each pixel gets random RGB with alpha forced to 0xFF. The index is computed in 64 bits, so W*H
  // cannot overflow. The same seed always gives the same picture, which lets a painted copy be
  // compared with a reference built separately.
  TRandomBitmap(int32_t W, int32_t H, uint32_t Seed) {
    SetSize(W, H);
    std::mt19937 Rng(Seed);
    for (int64_t I = 0; I < int64_t(W) * H; ++I) Bits()[I] = Rng() | 0xFF000000u;
  }
};

// A strength of zero must leave the picture unchanged exactly, with tolerance 0, for both
// distortions.
TEST_F(FilterClassesTest, DistortionsWithoutStrengthLeaveThePicture) {
  const TRandomBitmap Original(31, 23, 7);
  TGR32_Bitmap A, B;
  A.Assign(Original);
  B.Assign(Original);
  TGR32_BloatFilter Bloat;
  Bloat.Set(0);
  Bloat.DoPaint(A);
  test::ExpectImagesMatch(A, Original, 0, "bloat");
  TGR32_TwirlFilter Twirl;
  Twirl.Set(0);
  Twirl.DoPaint(B);
  test::ExpectImagesMatch(B, Original, 0, "twirl");
}

// Uses the default Scale 0.5. The two opposite corners must keep their pixels, while at least one
// pixel elsewhere must change.
TEST_F(FilterClassesTest, FishEyeKeepsTheCornersAndMovesTheMiddle) {
  const TRandomBitmap Original(40, 40, 8);
  TGR32_Bitmap B;
  B.Assign(Original);
  TGR32_FishEyeFilter().DoPaint(B);
  EXPECT_EQ(B.Pixel(0, 0), Original.Pixel(0, 0));
  EXPECT_EQ(B.Pixel(39, 39), Original.Pixel(39, 39));
  EXPECT_GT(test::MaxChannelDifference(B, Original), 0);
}

TEST_F(FilterClassesTest, DisturbanceMovesPixelsWithinItsReach) {
  // u = (40 + 40)·2 / 100 = 1.6; Scale 5 → displacements up to ±4 pixels.
  TGR32_Bitmap B;
  B.SetSize(40, 40);
  B.Clear(0xFF336699u);
  B.FillRect(TRect{0, 0, 20, 40}, 0xFF000000u);
  TGR32_DisturbanceFilter F;
  F.Set(5);
  F.DoPaint(B);
  // Columns 0 to 19 are black and 20 to 39 are coloured. Column 8 is 12 pixels and column 30 is 10
  // pixels from the boundary. Rows 6 to 33 stay 6 pixels from the top and bottom edges. With a
  // reach of 4, these pixels cannot pick up the other colour.
  for (int32_t Y = 6; Y < 34; ++Y) {
    EXPECT_EQ(B.Pixel(8, Y), 0xFF000000u);
    EXPECT_EQ(B.Pixel(30, Y), 0xFF336699u);
  }
  bool Mixed = false;
  // Columns 19 and 20 sit on either side of the boundary, so in at least one row a displacement
  // must bring the other colour across.
  for (int32_t Y = 6; Y < 34; ++Y) Mixed = Mixed || B.Pixel(19, Y) != 0xFF000000u || B.Pixel(20, Y) != 0xFF336699u;
  EXPECT_TRUE(Mixed);
}

// Here u = (60 + 40)·2 / 100. The second paint acts on A, which the first paint left equal to the
// original, so A must match a direct TGausianBlur of radius 4 over the whole 60×40 area.
TEST_F(FilterClassesTest, BlurRadiusIsInHundredthsOfTheMeanSide) {
  const TRandomBitmap Original(60, 40, 9);  // u = 2
  TGR32_Bitmap A, B;
  A.Assign(Original);
  B.Assign(Original);
  TGR32_GausianBlurFilter F;  // 0.1·2 → radius 0: unchanged
  F.DoPaint(A);
  test::ExpectImagesMatch(A, Original, 0);
  F.SetRadius(2.0f);  // radius 4
  F.DoPaint(A);
  TGausianBlur(4).Execute(B, 0, 0, 60, 40);
  test::ExpectImagesMatch(A, B, 0);
}

class AncientPhotoTest : public FilterClassesTest {
 protected:
  // Points the base folder at the temporary directory and clears the advance folders, so masks are
  // found only here. The old lists are saved first and put back in TearDown. Each mask set gets a
  // 16×16 uniform JPEG at index 1, black for Big and white for Smile.
  void SetUp() override {
    FilterClassesTest::SetUp();
    ASSERT_TRUE(Dir.isValid());
    SavedBase = ManagerFolder().BaseFolder();
    SavedAdvance = ManagerFolder().AdvanceFolder();
    ManagerFolder().BaseFolder() = QStringList{Dir.path() + u'/'};
    ManagerFolder().AdvanceFolder().clear();
    WriteMask(QStringLiteral("Big"), Qt::black);
    WriteMask(QStringLiteral("Smile"), Qt::white);
  }
  void TearDown() override {
    ManagerFolder().BaseFolder() = SavedBase;
    ManagerFolder().AdvanceFolder() = SavedAdvance;
  }
  void WriteMask(const QString& Set, Qt::GlobalColor Colour) {
    const QString Folder = Dir.filePath(QStringLiteral("Filter/AncientPhoto/") + Set);
    ASSERT_TRUE(QDir().mkpath(Folder));
    QImage Mask(16, 16, QImage::Format_RGB32);
    Mask.fill(Colour);
    ASSERT_TRUE(Mask.save(Folder + QStringLiteral("/1.jpg")));
  }
  // Always repaints the same seed-11 10×8 picture, so the result can be compared with a Colorized
  // bitmap made from that seed.
  void Paint(TGR32_AncientPhotoFilter& F, TGR32_Bitmap& B) {
    TRandomBitmap Source(10, 8, 11);
    B.Assign(Source);
    F.DoPaint(B);
  }
  QTemporaryDir Dir;
  QStringList SavedBase, SavedAdvance;
};

TEST_F(AncientPhotoTest, BigMasksWhilePaintingToATargetSmileOnScreen) {
  auto& F = Filters.Create<TGR32_AncientPhotoFilter>();
  F.SetPaperColor(0xFFFF0000u);
  TRandomBitmap Colorized(10, 8, 11);
  // Hue 50, Saturation 50 and Luminosity 0.5 are the filter's defaults from the class table, so
  // this is what the filter's colour step should give.
  FilterKernels::Colorize(Colorized, 50, 50, 0.5);

  Owner.PaintingToTarget = false;  // "Smile": white mask, no paper
  TGR32_Bitmap Smile;
  Paint(F, Smile);
  // The white mask leaves the colorized picture showing everywhere. Tolerance 1 allows rounding in
  // the blend.
  test::ExpectImagesMatch(Smile, Colorized, 1, "smile");

  Owner.PaintingToTarget = true;  // "Big": black mask, paper everywhere
  TGR32_Bitmap Paper;
  Paint(F, Paper);
  // 80 is every pixel of the 10×8 picture. Under the black mask, each pixel must be close to the
  // red paper colour.
  for (int32_t I = 0; I < 80; ++I) {
    EXPECT_GE(RedComponent(Paper.Bits()[I]), 250);
    EXPECT_LE(GreenComponent(Paper.Bits()[I]), 5);
  }
  F.SetDrawPaper(false);  // the picture goes transparent where the mask is dark
  TGR32_Bitmap Cut;
  Paint(F, Cut);
  for (int32_t I = 0; I < 80; ++I) EXPECT_LE(AlphaComponent(Cut.Bits()[I]), 5);
}

// Mask 9 exists in neither set. ClearMissingFileList first ensures that the reported path comes
// from this paint. The result must equal the colorized picture exactly, and the path named is the
// Smile set's, since the owner is not painting to a target.
TEST_F(AncientPhotoTest, MissingMaskLeavesTheColorizedPictureAndIsReported) {
  ClearMissingFileList();
  auto& F = Filters.Create<TGR32_AncientPhotoFilter>();
  F.SetImageIndex(9);
  TRandomBitmap Colorized(10, 8, 11);
  FilterKernels::Colorize(Colorized, 50, 50, 0.5);
  TGR32_Bitmap Result;
  Paint(F, Result);
  test::ExpectImagesMatch(Result, Colorized, 0);
  EXPECT_TRUE(MissingFileList().join(u'|').contains(QStringLiteral("Filter/AncientPhoto/Smile/9.jpg")));
}

}  // namespace
}  // namespace mozaro

namespace mozaro {
namespace {

// Looks masks up only under the shipped data folder. Each of the six masks, Big and Smile at
// indexes 1 to 3, must resolve to a non-empty path, load at 40×30, and be bright at the centre
// pixel (20, 15). The base list is restored at the end.
TEST(ShippedMasksTest, EveryMaskLoadsAndKeepsTheMiddleOfThePicture) {
  QStringList& Base = ManagerFolder().BaseFolder();
  const QStringList Saved = Base;
  Base = QStringList{QStringLiteral(MOZARO_DATA_DIR "/")};
  for (bool Big : {false, true})
    for (int32_t Index = 1; Index <= 3; ++Index) {
      const QString Path = ManagerFolder().PathCollapseConfined(TGR32_AncientPhotoFilter::MaskName(Big, Index),
                                                                TManagerFolderFlag{mffBase});
      ASSERT_FALSE(Path.isEmpty()) << Big << " " << Index;
      TGR32_Bitmap Mask;
      ASSERT_TRUE(Mask.LoadImageEn(Path, {}, TPoint{40, 30}));
      EXPECT_GE(Intensity(Mask.Pixel(20, 15)), 200) << Path.toStdString();  // the picture shows
    }
  TGR32_AncientPhotoFilter F;  // "Smile" 1: a worn oval, paper white in the corners
  TGR32_Bitmap B;
  B.SetSize(40, 30);
  B.Clear(0xFF000000u);
  // On an all-black picture, the white paper must show at the corner (red 240 or more), while the
  // centre keeps the dark picture (red 30 or less).
  F.DoPaint(B);
  EXPECT_GE(RedComponent(B.Pixel(0, 0)), 240);
  EXPECT_LE(RedComponent(B.Pixel(20, 15)), 30);
  Base = Saved;
}

}  // namespace
}  // namespace mozaro
