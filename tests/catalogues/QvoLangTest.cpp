// The language tree: values by key, the file, damaged files, the ignore list.
#include "catalogues/TQvo_Lang.h"

#include "storage/SonFile.h"
#include "storage/TSonTag.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace mozaro {
namespace {

class QvoLangTest : public ::testing::Test {
 protected:
  QString WriteBytes(const QString& Name, const QByteArray& Bytes) {
    const QString Path = Temp.filePath(Name);
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return Path;
  }
  QString WriteTree(const QString& Name, const TSonTag& Root) {
    const QString Path = Temp.filePath(Name);
    EXPECT_TRUE(SaveSonFile(Path, Root));
    return Path;
  }
  /// A language file whose "Strings" group holds Key = Value.
  QString OneString(const QString& Name, const QString& Key, const QString& Value) {
    // TQvo_Lang is the root name that SaveSon writes.
    TSonTag Root(QStringLiteral("TQvo_Lang"));
    Root.CreateTag(QStringLiteral("Strings")).Add(Key, Value);
    return WriteTree(Name, Root);
  }

  QTemporaryDir Temp;
};

// LoadValue answers true and writes Value only for non-blank text under the exact group and key,
// and that text is trimmed. In any other case, Value keeps what the caller put in.
TEST_F(QvoLangTest, LoadValueFindsTrimmedTextsAndLeavesTheDefaultOtherwise) {
  TQvo_Lang Lang;
  ASSERT_TRUE(Lang.SaveValue(u"Strings", u"LANG_WARNING", QStringLiteral("  Warning \n")));
  ASSERT_TRUE(Lang.SaveValue(u"Strings", u"Blank", QStringLiteral("   ")));
  struct TCase {
    const char16_t* Group;
    const char16_t* Key;
    bool Found;
    const char* Expected;
  };
  const TCase Cases[] = {
      {u"Strings", u"LANG_WARNING", true, "Warning"},
      {u"Strings", u"LANG_MISSING", false, "default"},  // missing key
      {u"Filters", u"LANG_WARNING", false, "default"},  // missing group
      {u"Strings", u"Blank", false, "default"},         // blanks only
      {u"strings", u"LANG_WARNING", false, "default"},  // names are case-sensitive
  };
  for (const TCase& C : Cases) {
    QString Value = QStringLiteral("default");
    EXPECT_EQ(Lang.LoadValue(QStringView(C.Group), QStringView(C.Key), Value), C.Found) << C.Expected;
    EXPECT_EQ(Value, QString::fromUtf8(C.Expected));
  }
  // Value returns the given default when the key is absent.
  EXPECT_EQ(Lang.Value(u"Strings", u"LANG_MISSING", QStringLiteral("Пусто")), QStringLiteral("Пусто"));
}

// A second save of the same key overwrites it in place, so Filters ends with two keys. Only one
// Filters group is created. An empty group or key is refused.
TEST_F(QvoLangTest, SaveValueCreatesOnceAndOverwrites) {
  TQvo_Lang Lang;
  EXPECT_TRUE(Lang.SaveValue(u"Filters", u"TGR32_NegativeFilter", QStringLiteral("Negative")));
  EXPECT_TRUE(Lang.SaveValue(u"Filters", u"TGR32_NegativeFilter", QStringLiteral("Invert")));
  EXPECT_TRUE(Lang.SaveValue(u"Filters", u"TGR32_GammaFilter", QStringLiteral("Gamma")));
  ASSERT_EQ(Lang.Son().Count(), 1);
  ASSERT_EQ(Lang.Group(u"Filters")->Count(), 2);
  EXPECT_EQ(Lang.Value(u"Filters", u"TGR32_NegativeFilter", {}), QStringLiteral("Invert"));
  EXPECT_FALSE(Lang.SaveValue(u"", u"Key", QStringLiteral("x")));
  EXPECT_FALSE(Lang.SaveValue(u"Group", u"", QStringLiteral("x")));
}

// SaveSon names the file's root TQvo_Lang, whatever the tree's own root name is. A save to a path
// adopts that path as FileName, so a later SaveSon with no path writes there.
TEST_F(QvoLangTest, FileRoundTripNamesTheRootAndKeepsTheName) {
  TQvo_Lang Lang;
  Lang.Son().SetName(QStringLiteral("Whatever"));
  Lang.SaveValue(u"Strings", u"LANG_EMPTY", QStringLiteral("Empty"));
  Lang.SaveValue(u"ManagerFolder", u"Frame/Classic/", QStringLiteral("Classic"));
  EXPECT_FALSE(Lang.SaveSon()) << "no name yet";
  const QString Path = Temp.filePath(QStringLiteral("Language/Eng/Language.son"));
  ASSERT_TRUE(Lang.SaveSon(Path)) << Lang.LastError().toStdString();
  EXPECT_EQ(Lang.FileName(), Path);

  TSonTag Raw;
  ASSERT_TRUE(LoadSonFile(Path, Raw));
  EXPECT_EQ(Raw.Name(), QStringLiteral("TQvo_Lang"));

  TQvo_Lang Back;
  ASSERT_TRUE(Back.LoadSon(Path));
  EXPECT_EQ(Back.FileName(), Path);
  EXPECT_TRUE(Back.Son().SameTree(Lang.Son()));
  Back.SaveValue(u"Strings", u"LANG_EMPTY", QStringLiteral("Nothing"));
  ASSERT_TRUE(Back.SaveSon()) << "an empty name means the file last read";
  TQvo_Lang Again;
  ASSERT_TRUE(Again.LoadSon(Path));
  EXPECT_EQ(Again.Value(u"Strings", u"LANG_EMPTY", {}), QStringLiteral("Nothing"));
}

// LoadSon takes the groups of a file whatever its root name.
TEST_F(QvoLangTest, ReadingDoesNotCheckTheRootName) {
  TSonTag Root(QStringLiteral("SomethingElse"));
  Root.CreateTag(QStringLiteral("Strings")).Add(QStringLiteral("LANG_KB"), QStringLiteral("KB"));
  TQvo_Lang Lang;
  ASSERT_TRUE(Lang.LoadSon(WriteTree(QStringLiteral("Other.son"), Root)));
  EXPECT_EQ(Lang.Value(u"Strings", u"LANG_KB", {}), QStringLiteral("KB"));
}

// A failed read clears the file name but keeps the tree in use: a bad file never leaves half a
// translation, and never wipes out the good one read before.
TEST_F(QvoLangTest, LG02_LG08_FailedReadKeepsThePreviousTreeAndClearsTheName) {
  // Ten thousand nested tags, for the depth case.
  QByteArray Deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  for (int I = 0; I < 10000; ++I) Deep += "<t n=\"a\">";
  for (int I = 0; I < 10000; ++I) Deep += "</t>";
  struct TCase {
    const char* Why;
    QString Path;
  };
  const TCase Cases[] = {
      {"missing", Temp.filePath(QStringLiteral("Missing.son"))},
      {"folder", Temp.path()},
      {"empty", WriteBytes(QStringLiteral("Empty.son"), {})},
      {"malformed", WriteBytes(QStringLiteral("Bad.son"), "<t n=\"TQvo_Lang\"><t n=\"Strings\"><t n=\"LANG_KB\" v=\"XX\"/>")},
      {"other encoding", WriteBytes(QStringLiteral("Latin.son"),
                                    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t n=\"TQvo_Lang\" v=\"\xe9\"/>")},
      {"depth 10000", WriteBytes(QStringLiteral("Deep.son"), Deep)},
      {"empty name", QString()},
  };
  const QString Good = OneString(QStringLiteral("Good.son"), QStringLiteral("LANG_KB"), QStringLiteral("KB"));
  // The good file is read first, so the test can see its value survive each failed read.
  for (const TCase& C : Cases) {
    TQvo_Lang Lang;
    ASSERT_TRUE(Lang.LoadSon(Good));
    EXPECT_FALSE(Lang.LoadSon(C.Path)) << C.Why;
    EXPECT_TRUE(Lang.FileName().isEmpty()) << C.Why;
    EXPECT_FALSE(Lang.LastError().isEmpty()) << C.Why;
    EXPECT_EQ(Lang.Value(u"Strings", u"LANG_KB", {}), QStringLiteral("KB")) << C.Why;
  }
}

// One invalid UTF-8 byte sequence refuses the whole file, so even the valid LANG_OK entry is not
// kept.
TEST_F(QvoLangTest, LG02_InvalidUtf8IsRefusedWhole) {
  TQvo_Lang Lang;
  const QString Path = WriteBytes(QStringLiteral("Bytes.son"),
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t n=\"TQvo_Lang\"><t n=\"Strings\">"
                                  "<t n=\"LANG_OK\" v=\"fine\"/><t n=\"LANG_KB\" v=\"K\xff\xfe\"/></t></t>");
  EXPECT_FALSE(Lang.LoadSon(Path));
  EXPECT_EQ(Lang.Group(u"Strings"), nullptr) << "nothing of a refused file is kept";
}

// Within a group, the first of two equal keys is used. A second group with the same name is not
// consulted, so LANG_SIZE, found only there, falls back to the default.
TEST_F(QvoLangTest, LG08_DuplicateGroupsAndKeysFirstOneWins) {
  TSonTag Root(QStringLiteral("TQvo_Lang"));
  TSonTag& First = Root.CreateTag(QStringLiteral("Strings"));
  First.Add(QStringLiteral("LANG_KB"), QStringLiteral("first"));
  First.Add(QStringLiteral("LANG_KB"), QStringLiteral("second"));
  Root.CreateTag(QStringLiteral("Strings")).Add(QStringLiteral("LANG_SIZE"), QStringLiteral("in the second group"));
  TQvo_Lang Lang;
  ASSERT_TRUE(Lang.LoadSon(WriteTree(QStringLiteral("Dup.son"), Root)));
  EXPECT_EQ(Lang.Value(u"Strings", u"LANG_KB", {}), QStringLiteral("first"));
  EXPECT_EQ(Lang.Value(u"Strings", u"LANG_SIZE", QStringLiteral("default")), QStringLiteral("default"));
}

// A stored text comes back trimmed, with NUL, BEL and DEL removed but newline and tab kept. Format
// markers and the right-to-left override are left as they are, and the text is cut to
// MaxTextLength characters.
TEST_F(QvoLangTest, LG04_TextsAreCleanedAndCapped) {
  const QString Huge(1024 * 1024, u'x');
  struct TCase {
    QString Stored;
    QString Expected;
  };
  const TCase Cases[] = {
      {QStringLiteral("  Open  "), QStringLiteral("Open")},
      {QString(reinterpret_cast<const QChar*>(u"A\u0000B\u0007C\u007F"), 6), QStringLiteral("ABC")},
      {QStringLiteral("two\nlines\tand tab"), QStringLiteral("two\nlines\tand tab")},
      {QString::fromUtf16(u"\u202Eevil"), QString::fromUtf16(u"\u202Eevil")},
      {QStringLiteral("%1 %n %s%s%s"), QStringLiteral("%1 %n %s%s%s")},
      {Huge, QString(TQvo_Lang::MaxTextLength, u'x')},
  };
  // Each text goes through a save and then a read into a fresh object.
  for (const TCase& C : Cases) {
    TQvo_Lang Lang;
    Lang.SaveValue(u"Strings", u"K", C.Stored);
    const QString Path = Temp.filePath(QStringLiteral("Clean.son"));
    ASSERT_TRUE(Lang.SaveSon(Path));
    TQvo_Lang Back;
    ASSERT_TRUE(Back.LoadSon(Path));
    EXPECT_EQ(Back.Value(u"Strings", u"K", {}), C.Expected) << C.Expected.left(20).toStdString();
  }
  // A cut never leaves half of a surrogate pair behind.
  QString Pairs = QString(TQvo_Lang::MaxTextLength - 1, u'x') + QString::fromUtf16(u"\U0001F600");
  // MaxTextLength - 1 letters plus one character stored as two UTF-16 units make MaxTextLength + 1
  // units. A cut at MaxTextLength would split the pair, so the whole pair goes, leaving
  // MaxTextLength - 1.
  EXPECT_EQ(TQvo_Lang::CleanText(Pairs).size(), TQvo_Lang::MaxTextLength - 1);
}

// A key stored with backslashes is found by a query with forward slashes. An unknown folder
// returns the default given.
TEST_F(QvoLangTest, FolderNamesAcceptEitherSeparator) {
  TQvo_Lang Lang;
  Lang.SaveValue(u"ManagerFolder", u"Frame/Classic/", QStringLiteral("Classic"));
  Lang.SaveValue(u"ManagerFolder", uR"(Mask\Soft\)", QStringLiteral("Soft"));
  EXPECT_EQ(Lang.FolderName(QStringLiteral("Frame/Classic/"), {}), QStringLiteral("Classic"));
  EXPECT_EQ(Lang.FolderName(QStringLiteral("Mask/Soft/"), {}), QStringLiteral("Soft"));
  EXPECT_EQ(Lang.FolderName(QStringLiteral("Shape/Basic/"), QStringLiteral("Shape/Basic/")), QStringLiteral("Shape/Basic/"));
}

// The ignore list holds guarded pointers: a control that is gone drops out, nothing dangles.
TEST_F(QvoLangTest, IgnoreListForgetsDestroyedObjects) {
  TQvo_Lang Lang;
  auto Kept = std::make_unique<QObject>();
  auto Gone = std::make_unique<QObject>();
  Lang.IgnoreAdd(Kept.get());
  Lang.IgnoreAdd(Gone.get());
  Lang.IgnoreAdd(Gone.get());
  Lang.IgnoreAdd(nullptr);
  // A repeated object and a null pointer add nothing, so three additions of two objects count 2.
  EXPECT_EQ(Lang.IgnoreCount(), 2);
  Gone.reset();
  // Destroying an object removes it from the list.
  EXPECT_EQ(Lang.IgnoreCount(), 1);
  EXPECT_TRUE(Lang.IsIgnored(Kept.get()));
  // Whatever the allocator puts where the old object was is not ignored.
  auto Fresh = std::make_unique<QObject>();
  EXPECT_FALSE(Lang.IsIgnored(Fresh.get()));
  // IgnoreClear empties the list, so even a living object is no longer ignored.
  Lang.IgnoreClear();
  EXPECT_FALSE(Lang.IsIgnored(Kept.get()));
}

}  // namespace
}  // namespace mozaro
