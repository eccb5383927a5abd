// Property tables: the setter limits and compares, tags are read through the setter and written in
// table order, undo notes write fields straight, and a class's rows describe themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "history/TGR32_History.h"
#include "history/TPropertyTable.h"

namespace mozaro {
namespace {

// An 8-bit ordinal. A loaded tag keeps only its low byte, so 257 becomes 1, which is kTwo.
enum class TKind : uint8_t { kOne = 0, kTwo = 1 };

/// A small class declared the way the program's classes are: one table, one ChangeProperty.
class TSample : public THistoryTarget {
 public:
  // Each row gives a value-name suffix, a tag name, a field pointer, a default and an optional
  // Limited range. Row order is the tag order and the index used by Properties::Row. The Scratch
  // row's empty tag keeps it out of saving and loading.
  static auto PropertyTable() {
    using S = TSample;
    return std::tuple{Property(u".On", u"On", &S::FOn, true),
                      Property(u".Size", u"Size", &S::FSize, 2.0f, Limited(0, 10)),
                      Property(u".Color", u"Color", &S::FColor, TColor32(0xFF000000)),
                      Property(u".Kind", u"Kind", &S::FKind, TKind::kOne),
                      Property(u".Caption", u"Caption", &S::FCaption, QString()),
                      Property(u".Scratch", u"", &S::FScratch, 7)};
  }

  explicit TSample(TGR32_History* History = nullptr) : FHistory(History) {
    // Every field, including the untagged one, starts at its row's default.
    Properties::SetDefaults(*this, PropertyTable());
  }

  template <typename V>
  void ChangeProperty(const TProperty<TSample, V>& Row, V Value) {
    Changes.push_back(Row.Name.toString());
    if (FHistory)
      FHistory->RecordValue(this, THistoryHandlerFor<TSample>::Instance(), HistoryValueName(Name, Row.Name),
                            ToHistoryValue(Value), ToHistoryValue(this->*(Row.Field)));
    this->*(Row.Field) = Value;
  }
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) {
    // ApplyNote writes recorded fields straight, bypassing ChangeProperty, so undo and redo add
    // nothing to Changes.
    if (Mode == TGR32_HistoryNoteMode::hnmUndo || Mode == TGR32_HistoryNoteMode::hnmRedo)
      Properties::ApplyNote(*this, PropertyTable(), Note, Name);
  }
  template <typename V>
  void Set(const TProperty<TSample, V>& Row, V Value) {
    Properties::Set(*this, Row, Value);
  }

  bool FOn;
  float FSize;
  TColor32 FColor;
  TKind FKind;
  QString FCaption;
  int FScratch;
  std::vector<QString> Changes;
  TGR32_History* FHistory;
  const QString Name = QStringLiteral("#S");
};

// Index 1 of the table is the Size row, limited to the range 0 to 10.
const auto& SizeRow() { return Properties::Row<TSample, 1>(); }

TEST(PropertyTable, DefaultsComeFromTheTable) {
  const TSample S;
  EXPECT_TRUE(S.FOn);
  EXPECT_EQ(S.FSize, 2.0f);
  EXPECT_EQ(S.FColor, 0xFF000000u);
  EXPECT_EQ(S.FKind, TKind::kOne);
  EXPECT_EQ(S.FScratch, 7);
}

TEST(PropertyTable, TheSetterLimitsThenChangesOnlyADifferentValue) {
  const struct {
    float Given;
    float Stored;
    size_t Changes;
  } Cases[] = {
      {2.0f, 2.0f, 0},                                     // unchanged: nothing recorded
      {5.5f, 5.5f, 1},                                     //
      {-3, 0, 1},                                          // below the range
      {1e30f, 10, 1},                                      // above it
      {std::numeric_limits<float>::quiet_NaN(), 2.0f, 0},  // not a number: the default, unchanged
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Given);
    TSample S;
    S.Set(SizeRow(), C.Given);
    EXPECT_EQ(S.FSize, C.Stored);
    EXPECT_EQ(S.Changes.size(), C.Changes);
  }
}

TEST(PropertyTable, TagsRoundTripInTableOrderAndUnknownTagsAreLeft) {
  TSample S;
  S.FOn = false;
  S.FSize = 3.5f;
  S.FColor = 0x80112233u;
  S.FKind = TKind::kTwo;
  S.FCaption = QStringLiteral("Ünïcode <&>");
  S.FScratch = 99;
  TSonTag Parent(QStringLiteral("Sample"));
  Properties::SaveTags(S, TSample::PropertyTable(), Parent);
  // Five tagged rows are saved in table order; the Scratch row is skipped.
  ASSERT_EQ(Parent.Count(), 5);  // the row without a tag is not written
  const QStringList Order{"On", "Size", "Color", "Kind", "Caption"};
  for (int I = 0; I < Parent.Count(); ++I) EXPECT_EQ(Parent.Items(I).Name(), Order[I]);

  Parent.Add(QStringLiteral("Other"), QStringLiteral("x"));
  TSample Read;
  QStringList Unknown;
  for (const TSonTag& Tag : Parent)
    if (!Properties::LoadTag(TSample::PropertyTable(), Tag, [&](const auto& Row, auto V) { Read.Set(Row, V); }))
      Unknown.append(Tag.Name());
  EXPECT_EQ(Unknown, QStringList{"Other"});
  EXPECT_FALSE(Read.FOn);
  EXPECT_EQ(Read.FSize, 3.5f);
  EXPECT_EQ(Read.FColor, 0x80112233u);
  EXPECT_EQ(Read.FKind, TKind::kTwo);
  EXPECT_EQ(Read.FCaption, S.FCaption);
  // Scratch was never written, so the reader keeps its default of 7.
  EXPECT_EQ(Read.FScratch, 7);
}

TEST(PropertyTable, ReadingLimitsAndNarrowsAsTheSetterDoes) {
  TSonTag Parent(QStringLiteral("Sample"));
  Parent.Add(QStringLiteral("Size"), QStringLiteral("250"));
  Parent.Add(QStringLiteral("Kind"), QStringLiteral("257"));  // an ordinal of 8 bits keeps its low byte
  TSample S;
  for (const TSonTag& Tag : Parent)
    Properties::LoadTag(TSample::PropertyTable(), Tag, [&](const auto& Row, auto V) { S.Set(Row, V); });
  // 250 is clamped to the row's maximum of 10.
  EXPECT_EQ(S.FSize, 10.0f);
  EXPECT_EQ(S.FKind, TKind::kTwo);
}

TEST(PropertyTable, UndoAndRedoWriteTheRecordedFieldsStraight) {
  TGR32_History History;
  History.SetEnable(true);
  TSample S(&History);
  S.Set(SizeRow(), 4.0f);
  S.Set(Properties::Row<TSample, 3>(), TKind::kTwo);
  S.Set(Properties::Row<TSample, 4>(), QStringLiteral("New"));
  // Cleared so the check at the end sees only what undo and redo did.
  S.Changes.clear();
  while (History.UndoEnable()) History.Undo();
  EXPECT_EQ(S.FSize, 2.0f);
  EXPECT_EQ(S.FKind, TKind::kOne);
  EXPECT_EQ(S.FCaption, QString());
  while (History.RedoEnable()) History.Redo();
  EXPECT_EQ(S.FSize, 4.0f);
  EXPECT_EQ(S.FKind, TKind::kTwo);
  EXPECT_EQ(S.FCaption, QStringLiteral("New"));
  EXPECT_TRUE(S.FOn);
  EXPECT_TRUE(S.Changes.empty());  // straight into the fields, not through the setters
}

TEST(PropertyTable, RowsDescribeThemselves) {
  const auto Infos = Properties::Infos(TSample::PropertyTable());
  // All six rows are described, including the Scratch row, which has no tag.
  ASSERT_EQ(Infos.size(), 6u);
  EXPECT_EQ(Infos[1].Tag, u"Size");
  EXPECT_EQ(Infos[1].Kind, TPropertyKind::pkFloat);
  EXPECT_EQ(Infos[1].Default, 2.0);
  EXPECT_TRUE(Infos[1].Range.Clamped);
  EXPECT_EQ(Infos[1].Range.Max, 10.0);
  EXPECT_EQ(Infos[2].Kind, TPropertyKind::pkColor);
  EXPECT_EQ(Infos[3].Kind, TPropertyKind::pkOrdinal);
  EXPECT_EQ(Infos[4].Kind, TPropertyKind::pkText);
}

}  // namespace
}  // namespace mozaro
