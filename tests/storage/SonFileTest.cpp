/*
 * Tests the SON tag-tree store. SaveSonBytes and SaveSonFile write a TSonTag tree as XML with one
 * `t` element per tag, and LoadSonBytes and LoadSonFile read it back under TSonLimits. The helpers
 * build a sentinel tree, deeply nested input and strings that XML cannot hold. Each refused load
 * is checked against the sentinel to show the caller's tree was left as it was. The tests pin the
 * exact written bytes, round trips, refusal of malformed or foreign input, the depth, node and
 * size limits on both reading and writing, which kinds of file are read at all, and that a failed
 * save keeps the old file and leaves no temporary behind.
 */
#include "storage/SonFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace mozaro {
namespace {

// Returns an empty array when the file cannot be opened, so a comparison with known non-empty
// contents fails instead of stopping the test.
QByteArray ReadAll(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return F.readAll();
}

// ASSERT_ macros in a void helper return only from this helper; gtest records the failure but the
// calling test goes on.
void WriteAll(const QString& Path, const QByteArray& Bytes) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(F.write(Bytes), Bytes.size());
}

/// A tree to detect that a failed load left the caller's tree alone.
TSonTag Sentinel() {
  // The sentinel has both a value and a child, so a load that only overwrote the value or only
  // cleared the children still fails the check.
  TSonTag Root(u"Sentinel"_s, u"keep"_s);
  Root.CreateTag(u"Child"_s);
  return Root;
}

// Compares against a freshly built Sentinel(), so a tree that was changed in place cannot match
// itself.
bool IsSentinel(const TSonTag& Root) { return Root.SameTree(Sentinel()); }

// Opens Depth elements all named "d", then closes them. For example, Depth 2 gives `<t n="d"><t
// n="d"></t></t>`. The root counts as one level, so Nested(64) is exactly at the default MaxDepth.
QString Nested(int Depth) {
  QString Xml;
  for (int I = 0; I < Depth; ++I) Xml += u"<t n=\"d\">"_s;
  for (int I = 0; I < Depth; ++I) Xml += u"</t>"_s;
  return Xml;
}

/// Texts that have broken tag stores before: markup, blanks at the ends, line breaks, and the
/// characters XML 1.0 cannot carry at all.
std::vector<QString> NastyStrings() {
  // Valid XML characters that are still awkward: empty and all-blank text, every line-break form,
  // markup characters, backslash sequences that look like escapes, and a non-BMP character.
  std::vector<QString> Out = {u""_s,          u" "_s,           u"  leading"_s,       u"trailing  "_s,
                              u"\r\n"_s,      u"\n"_s,          u"\r"_s,              u"\t"_s,
                              u"a\r\nb\tc"_s, u"<&\"'>"_s,      u"]]>"_s,             u"&amp;&#10;"_s,
                              u"\\"_s,        u"C:\\dir\\"_s,   u"\\u0041"_s,         u"\\\\u0041\\"_s,
                              u"Страница №1"_s, u"\u202Eevil"_s, u"\u0085\u2028"_s, u"\U0001F600 non-BMP"_s,
                              u"   "_s,       u"x y"_s};
  // Units XML cannot hold: controls, U+FFFE/FFFF, unpaired and reversed surrogates, with NULs.
  const std::vector<std::vector<char16_t>> Raw = {{0x0000},         {0x0001, 0x001F}, {0xFFFE},
                                                  {0xFFFF},         {0xD800},         {0xDC00},
                                                  {0xDC00, 0xD800}, {u'\\', 0x0001}, {0x0008, u'\\', 0x000B},
                                                  {0x0000, u'm', 0x0000}, {u'a', 0xD83D}};
  // Each char16_t becomes one QChar, so NULs and unpaired surrogates stay single UTF-16 units
  // instead of passing through a decoder that could replace them.
  for (const std::vector<char16_t>& R : Raw) {
    QString S;
    for (char16_t C : R) S += QChar(C);
    Out.push_back(S);
  }
  return Out;
}

// Pins the written layout: the XML declaration, element `t`, the name in attribute n and a
// non-empty value in attribute v.
TEST(SonFile, WrittenFormIsOneElementPerTag) {
  TSonTag Root(u"TGR32_QvoProjectView"_s);
  Root.Add(u"ActivePage"_s, u"Page 1"_s);
  Root.CreateTag(u"Pages"_s).CreateTag(u"TGR32_CorePage"_s);
  Root.Add(u"Lines"_s, u"a\nb\tc"_s);
  QByteArray Bytes;
  ASSERT_TRUE(SaveSonBytes(Root, Bytes));
  EXPECT_TRUE(Bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_TRUE(Bytes.contains("<t n=\"TGR32_QvoProjectView\">"));
  EXPECT_TRUE(Bytes.contains("<t n=\"ActivePage\" v=\"Page 1\"/>"));
  EXPECT_TRUE(Bytes.contains("<t n=\"TGR32_CorePage\"/>"));  // empty value: no "v"
  // Attribute normalisation would turn raw tabs and line breaks into blanks: they are references.
  EXPECT_TRUE(Bytes.contains("<t n=\"Lines\" v=\"a&#10;b&#9;c\"/>"));
  // No escape flag appears, because every name and value here can be carried by XML references
  // alone.
  EXPECT_FALSE(Bytes.contains(" e=\""));
}

// Backslashes are written as they are unless the value needs the escaped form. Once U+0001 forces
// e="1", the backslash is doubled too.
TEST(SonFile, EscapeIsUsedOnlyForWhatXmlCannotHold) {
  TSonTag Root(u"Root"_s);
  Root.Add(u"Path"_s, u"C:\\Data\\x.png"_s);
  Root.Add(u"Ctl"_s, QString(QChar(1)) + u"\\"_s);
  QByteArray Bytes;
  ASSERT_TRUE(SaveSonBytes(Root, Bytes));
  EXPECT_TRUE(Bytes.contains("<t n=\"Path\" v=\"C:\\Data\\x.png\"/>")) << Bytes.constData();
  EXPECT_TRUE(Bytes.contains("<t n=\"Ctl\" v=\"\\u0001\\\\\" e=\"1\"/>")) << Bytes.constData();
}

TEST(SonFile, TT16_NastyStringsRoundTripAsNamesAndValues) {
  // TT-16: parse(serialize(t)) == t, and serializing again gives the same bytes.
  TSonTag Root(u"Root"_s);
  // Each string is used three ways: as the value of a "V" child, as both name and value of a
  // child, and as the name of that child's own child.
  for (const QString& S : NastyStrings()) {
    Root.Add(u"V"_s, S);
    TSonTag& Named = Root.CreateTag(S, S);
    Named.Add(S, u"child"_s);
  }
  // A value that is a single NUL unit, beside the longer NUL-bearing raw strings.
  Root.Add(u"V"_s, QString(QChar(0)));
  QByteArray Bytes;
  ASSERT_TRUE(SaveSonBytes(Root, Bytes));
  TSonTag Back;
  QString Error;
  ASSERT_TRUE(LoadSonBytes(Bytes, Back, &Error)) << Error.toStdString();
  EXPECT_TRUE(Back.SameTree(Root));
  // SameTree judges the whole tree. This loop checks direct children one index at a time, so a
  // mismatch reports the position where it happened.
  int Index = 0;
  // Iterating a TSonTag visits its direct children in order, the same order Items(Index) uses.
  for (const TSonTag& T : Back) {
    ASSERT_LT(Index, Root.Count());
    EXPECT_EQ(T.Name(), Root.Items(Index).Name()) << Index;
    EXPECT_EQ(T.Value(), Root.Items(Index).Value()) << Index;
    ++Index;
  }
  QByteArray Again;
  ASSERT_TRUE(SaveSonBytes(Back, Again));
  // The second save must give the same bytes, so writing a loaded tree is deterministic and no
  // escape form drifts between saves.
  EXPECT_EQ(Again, Bytes);
}

TEST(SonFile, StoredFileKeepsItsMeaningAndItsBytes) {
  // A file in the stored form: the reader must keep reading it as this tree, and the writer must
  // keep writing this tree as these bytes (a change of either breaks files users already have).
  const QString Path = QStringLiteral(MOZARO_TEST_DATA "/storage/Stored.son");
  // Built with the typed adders, so the stored file also pins their text forms, such as the
  // widened-value text AddFloat writes for 0.1f.
  TSonTag Expected(u"TGR32_QvoProjectView"_s);
  Expected.Add(u"ActivePage"_s, u"Страница №1"_s);
  TSonTag& Page = Expected.CreateTag(u"Pages"_s).CreateTag(u"TGR32_CorePage"_s);
  Page.AddFloat(u"Width"_s, 0.1f);
  Page.AddColor(u"FillSolidColor"_s, 0xFFFFFFFF);
  Page.Add(u"Text"_s, u" two\nlines\t<&> "_s);
  Page.Add(u"Path"_s, u"Frame\\Gold.png"_s);
  // Combines a control character, a backslash and an unpaired surrogate, which forces the escaped
  // form with e="1".
  Page.Add(u"Control"_s, u"a"_s + QChar(1) + u"b\\c"_s + QChar(0xD800));
  TSonTag Root;
  QString Error;
  ASSERT_TRUE(LoadSonFile(Path, u"TGR32_QvoProjectView"_s, Root, &Error)) << Error.toStdString();
  EXPECT_TRUE(Root.SameTree(Expected));
  QByteArray Bytes;
  ASSERT_TRUE(SaveSonBytes(Expected, Bytes));
  // The writer's output must match the stored file byte for byte, not just describe the same tree.
  EXPECT_EQ(Bytes, ReadAll(Path));
}

TEST(SonFile, TT02_TT09_FileRoundTripAndExpectedRoot) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(u"Env.son"_s);
  TSonTag Root(u"TGR32_QvoProjectView"_s);
  Root.AddInt(u"DesignQuality"_s, 60);
  // AddInt and Add under the same name give two children; the second does not replace the first.
  Root.Add(u"DesignQuality"_s, u"61"_s);  // TT-09: duplicates are kept, in order
  ASSERT_TRUE(SaveSonFile(Path, Root));
  TSonTag Back;
  ASSERT_TRUE(LoadSonFile(Path, u"TGR32_QvoProjectView"_s, Back));
  EXPECT_TRUE(Back.SameTree(Root));
  ASSERT_EQ(Back.Count(), 2);
  // Items(1) is the later child, so the order of duplicates survived the file.
  EXPECT_EQ(Back.Items(1).Value(), u"61");

  // TT-02: another writer's root is refused and the caller's tree stays as it was.
  TSonTag Kept = Sentinel();
  QString Error;
  // The file's root is "TGR32_QvoProjectView", so expecting "ManagerPreset" must fail and name the
  // expected root in Error.
  EXPECT_FALSE(LoadSonFile(Path, u"ManagerPreset"_s, Kept, &Error));
  EXPECT_TRUE(IsSentinel(Kept));
  EXPECT_TRUE(Error.contains(u"ManagerPreset")) << Error.toStdString();
}

TEST(SonFile, MalformedOrForeignInputIsRefusedWithoutPartialTree) {
  struct Case {
    const char* Id;
    QByteArray Bytes;
  };
  // Cases with embedded NUL bytes pass an explicit length, because the one-argument QByteArray
  // constructor stops at the first NUL.
  const std::vector<Case> Cases = {
      // TT-01 not well-formed
      {"TT-01 empty", QByteArray()},
      {"TT-01 blank", QByteArray("  \n")},
      {"TT-01 unclosed", QByteArray("<t n=\"a\"><t n=\"b\">")},
      {"TT-01 unclosed child", QByteArray("<t n=\"a\"><t n=\"b\"></t>")},
      {"TT-01 stray <", QByteArray("<t n=\"a\"><</t>")},
      {"TT-01 garbage", QByteArray("\x13\xff\xfe\x00\x01<t", 6)},
      {"TT-01 two roots", QByteArray("<t n=\"a\"/><t n=\"b\"/>")},
      {"TT-01 trailing text", QByteArray("<t n=\"a\"/>junk")},
      {"TT-01 duplicate attribute", QByteArray("<t n=\"a\" n=\"b\"/>")},
      // strictness of our own format
      {"other element", QByteArray("<x n=\"a\"/>")},
      {"other child element", QByteArray("<t n=\"a\"><x n=\"b\"/></t>")},
      {"missing name", QByteArray("<t v=\"1\"/>")},
      {"unknown attribute", QByteArray("<t n=\"a\" w=\"1\"/>")},
      {"text content", QByteArray("<t n=\"a\">text</t>")},
      {"CDATA content", QByteArray("<t n=\"a\"><![CDATA[x]]></t>")},
      {"processing instruction", QByteArray("<?pi x?><t n=\"a\"/>")},
      {"escape flag not 1", QByteArray("<t n=\"a\" e=\"2\"/>")},
      {"bad escape", QByteArray("<t n=\"a\" v=\"\\q\" e=\"1\"/>")},
      {"short escape", QByteArray("<t n=\"a\" v=\"\\u12\" e=\"1\"/>")},
      {"non-hex escape", QByteArray("<t n=\"a\" v=\"\\u12G4\" e=\"1\"/>")},
      {"signed escape", QByteArray("<t n=\"a\" v=\"\\u+123\" e=\"1\"/>")},
      {"lone backslash", QByteArray("<t n=\"a\" v=\"\\\" e=\"1\"/>")},
      {"default namespace", QByteArray("<t xmlns=\"urn:x\" n=\"a\"/>")},
      {"prefixed element", QByteArray("<p:t xmlns:p=\"urn:x\" n=\"a\"/>")},
      {"undeclared entity", QByteArray("<t n=\"&foo;\"/>")},
      // TT-03 encodings
      {"TT-03 UTF-16LE BOM", QByteArray("\xff\xfe<\0t\0 \0n\0=\0\"\0a\0\"\0/\0>\0", 22)},
      {"TT-03 UTF-16BE BOM", QByteArray("\xfe\xff\0<\0t\0 \0n\0=\0\"\0a\0\"\0/\0>", 22)},
      {"TT-03 UTF-16 without BOM", QByteArray("<\0t\0 \0n\0=\0\"\0a\0\"\0/\0>\0", 20)},
      {"TT-03 invalid UTF-8", QByteArray("<t n=\"a\xff\"/>")},
      {"TT-03 encoded surrogate", QByteArray("<t n=\"a\xed\xa0\x80\"/>")},
      {"TT-03 NUL byte", QByteArray("<t n=\"a\0\"/>", 11)},
      {"TT-03 NUL reference", QByteArray("<t n=\"&#0;\"/>")},
      {"TT-03 surrogate reference", QByteArray("<t n=\"&#xD800;\"/>")},
      {"TT-03 FFFE reference", QByteArray("<t n=\"&#xFFFE;\"/>")},
      {"TT-03 declared Latin-1", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t n=\"\xe9\"/>")},
      // TT-04, TT-05: no DTD at all, so neither entity bombs nor external entities
      {"TT-04 billion laughs",
       QByteArray("<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><t n=\"&c;\"/>")},
      {"TT-05 external entity",
       QByteArray("<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><t n=\"a\">&x;</t>")},
      {"TT-05 internal DTD only", QByteArray("<!DOCTYPE t><t n=\"a\"/>")},
  };
  // Every case must fail, fill Error and leave the sentinel tree as it was, so no input can leave
  // a partial tree in the caller's object.
  for (const Case& C : Cases) {
    TSonTag Root = Sentinel();
    QString Error;
    EXPECT_FALSE(LoadSonBytes(C.Bytes, Root, &Error)) << C.Id;
    EXPECT_FALSE(Error.isEmpty()) << C.Id;
    EXPECT_TRUE(IsSentinel(Root)) << C.Id;
  }
}

TEST(SonFile, AcceptedVariants) {
  struct Case {
    const char* Id;
    QByteArray Bytes;
    QString Name;
  };
  // Each case must load and give the listed root name. The "no escape flag" case shows that
  // backslash sequences are decoded only when e="1".
  const std::vector<Case> Cases = {
      {"TT-03 UTF-8 BOM", QByteArray("\xef\xbb\xbf<t n=\"x\"/>"), u"x"_s},
      {"TT-03 non-BMP as UTF-8", QByteArray("<t n=\"\xf0\x9f\x98\x80\"/>"), u"\U0001F600"_s},
      {"TT-03 non-BMP reference", QByteArray("<t n=\"&#x1F600;\"/>"), u"\U0001F600"_s},
      {"declared utf-8", QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><t n=\"x\"/>"), u"x"_s},
      {"comments and blanks", QByteArray("<!-- made by hand -->\n<t n=\"x\">\n  <!-- c -->\n</t>\n"), u"x"_s},
      {"single quotes, attribute order", QByteArray("<t v='1' n='x'/>"), u"x"_s},
      {"escape flag", QByteArray("<t n=\"\\\\x\\u0001\" e=\"1\"/>"), u"\\x\u0001"_s},
      {"lower-case escape", QByteArray("<t n=\"\\uabcd\" e=\"1\"/>"), u"\uABCD"_s},
      {"no escape flag", QByteArray("<t n=\"\\u0001\"/>"), u"\\u0001"_s},
      {"empty name", QByteArray("<t n=\"\"/>"), u""_s},
  };
  for (const Case& C : Cases) {
    TSonTag Root;
    QString Error;
    // ASSERT stops at the first case that fails to load, because checking the name of a failed
    // load would mean nothing.
    ASSERT_TRUE(LoadSonBytes(C.Bytes, Root, &Error)) << C.Id << ": " << Error.toStdString();
    EXPECT_EQ(Root.Name(), C.Name) << C.Id;
  }
}

TEST(SonFile, TT06_TT07_TT08_DepthNodeAndSizeLimitsHoldAtTheLimitAndRefuseOneMore) {
  // The decided values.
  const TSonLimits Defaults;
  // Pins the default limits and the separate settings-file cap: 64 MiB, 64 levels, two million
  // nodes and 16 MiB.
  EXPECT_EQ(Defaults.MaxBytes, 64 * 1024 * 1024);
  EXPECT_EQ(Defaults.MaxDepth, 64);
  EXPECT_EQ(Defaults.MaxNodes, 2'000'000);
  EXPECT_EQ(SonMaxSettingsBytes, 16 * 1024 * 1024);

  // TT-06 depth, with the real limit.
  TSonTag Root;
  EXPECT_TRUE(LoadSonBytes(Nested(64).toUtf8(), Root));
  // Reset to the sentinel so the two refused loads below can be shown to have left it untouched.
  Root = Sentinel();
  EXPECT_FALSE(LoadSonBytes(Nested(65).toUtf8(), Root));
  // A nesting far beyond the limit is refused the same way as one level over.
  EXPECT_FALSE(LoadSonBytes(Nested(100000).toUtf8(), Root));
  EXPECT_TRUE(IsSentinel(Root));

  // TT-07 node count and TT-08 size, with small limits through the same code.
  TSonLimits Small;
  Small.MaxNodes = 10;
  // One root plus nine children is ten nodes, exactly Small.MaxNodes.
  const QByteArray Ten = "<t n=\"r\"><t n=\"a\"/><t n=\"a\"/><t n=\"a\"/><t n=\"a\"/><t n=\"a\"/><t n=\"a\"/>"
                         "<t n=\"a\"/><t n=\"a\"/><t n=\"a\"/></t>";
  EXPECT_TRUE(LoadSonBytes(Ten, Root, nullptr, Small));
  QByteArray Eleven = Ten;
  // Offset 9 is just past the 9-byte opening tag `<t n="r">`, so one more child makes eleven
  // nodes.
  Eleven.insert(9, "<t n=\"b\"/>");
  EXPECT_FALSE(LoadSonBytes(Eleven, Root, nullptr, Small));

  TSonLimits Tiny;
  // A cap equal to Ten's size accepts exactly those bytes; one trailing blank goes one byte over.
  Tiny.MaxBytes = Ten.size();
  EXPECT_TRUE(LoadSonBytes(Ten, Root, nullptr, Tiny));
  EXPECT_FALSE(LoadSonBytes(Ten + " ", Root, nullptr, Tiny));

  // The writer keeps the same limits, so it never writes what the reader would refuse.
  TSonTag Deep(u"d"_s);
  TSonTag* Tip = &Deep;
  // The root plus 63 nested children is 64 levels. The extra child added at the tip below makes
  // 65, and the save fails with the limit in the message.
  for (int I = 1; I < 64; ++I) Tip = &Tip->CreateTag(u"d"_s);
  QByteArray Bytes;
  EXPECT_TRUE(SaveSonBytes(Deep, Bytes));
  Tip->CreateTag(u"d"_s);
  QString Error;
  EXPECT_FALSE(SaveSonBytes(Deep, Bytes, &Error));
  EXPECT_TRUE(Error.contains(u"64")) << Error.toStdString();
  // Loading Ten under the default limits gives a ten-node tree that saves under Small. One more
  // child on the root makes eleven, and the save is refused.
  EXPECT_TRUE(LoadSonBytes(Ten, Root));
  EXPECT_TRUE(SaveSonBytes(Root, Bytes, nullptr, Small));
  Root.CreateTag(u"b"_s);
  EXPECT_FALSE(SaveSonBytes(Root, Bytes, nullptr, Small));
}

TEST(SonFile, ST05_ST10_TT08_OnlyBoundedRegularFilesAreRead) {
  QTemporaryDir Dir;
  TSonTag Root = Sentinel();
  // ST-05 empty, missing; ST-10 a device behind a symlink; a FIFO must not block; a folder.
  const QString Empty = Dir.filePath(u"Empty.son"_s);
  WriteAll(Empty, QByteArray());
  EXPECT_FALSE(LoadSonFile(Empty, Root));
  EXPECT_FALSE(LoadSonFile(Dir.filePath(u"Missing.son"_s), Root));
  const QString Link = Dir.filePath(u"Zero.son"_s);
  // A symlink to /dev/zero, a device that never ends, must be refused rather than read.
  ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(Link).constData()), 0);
  EXPECT_FALSE(LoadSonFile(Link, Root));
  const QString Fifo = Dir.filePath(u"Fifo.son"_s);
  // Nothing ever opens this FIFO for writing, so the test can finish only if the loader refuses it
  // without waiting on it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  EXPECT_FALSE(LoadSonFile(Fifo, Root));
  // The temporary directory itself, which is not a regular file.
  EXPECT_FALSE(LoadSonFile(Dir.path(), Root));
  // TT-08: a file over the cap is refused from its size alone (sparse, so nothing is written).
  const QString Huge = Dir.filePath(u"Huge.son"_s);
  WriteAll(Huge, "<t n=\"a\"/>");
  // 64 MiB plus one byte is one byte over the default MaxBytes.
  ASSERT_EQ(::truncate(QFile::encodeName(Huge).constData(), 64 * 1024 * 1024 + 1), 0);
  QString Error;
  EXPECT_FALSE(LoadSonFile(Huge, Root, &Error));
  // The message must come from the size check, which mentions "larger", and not from a parse
  // failure.
  EXPECT_TRUE(Error.contains(u"larger")) << Error.toStdString();
  EXPECT_TRUE(IsSentinel(Root));
  // The settings cap is a parameter.
  const QString Settings = Dir.filePath(u"Settings.son"_s);
  WriteAll(Settings, "<t n=\"a\"/>");
  // Only one byte over SonMaxSettingsBytes and far under the default cap, so only the limit passed
  // in can refuse it.
  ASSERT_EQ(::truncate(QFile::encodeName(Settings).constData(), SonMaxSettingsBytes + 1), 0);
  TSonLimits SettingsLimits;
  SettingsLimits.MaxBytes = SonMaxSettingsBytes;
  EXPECT_FALSE(LoadSonFile(Settings, Root, nullptr, SettingsLimits));
}

// Two thousand integer children, so the written form goes well past the 4096-byte file-size limit
// set below.
TSonTag BigTree() {
  TSonTag Root(u"Root"_s);
  for (int I = 0; I < 2000; ++I) Root.AddInt(u"Value"_s, I);
  return Root;
}

std::vector<QString> FolderEntries(const QString& Path) {
  std::vector<QString> Out;
  // Lists hidden and system entries too, but not . and .., so a leftover temporary file shows up
  // whatever its name.
  for (const QString& E : QDir(Path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    Out.push_back(E);
  }
  return Out;
}

TEST(SonFile, FailedWriteKeepsTheOldFileByteIdentical) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(u"Project.son"_s);
  TSonTag Old(u"Root"_s);
  Old.Add(u"Old"_s, u"1"_s);
  ASSERT_TRUE(SaveSonFile(Path, Old));
  const QByteArray Before = ReadAll(Path);
  ASSERT_FALSE(Before.isEmpty());

  // The file-size limit makes the write fail part-way with EFBIG (works as root, unlike chmod).
  struct rlimit Saved {};
  // The current limit is saved first so the exact value can be restored afterwards.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
  // With SIGXFSZ ignored, going over the limit makes the write fail with EFBIG instead of ending
  // the test process.
  const auto SavedHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit Small = Saved;
  // Lowers only the soft limit, which setrlimit can restore without privileges.
  Small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
  QString Error;
  const bool Saved1 = SaveSonFile(Path, BigTree(), &Error);
  ::setrlimit(RLIMIT_FSIZE, &Saved);
  std::signal(SIGXFSZ, SavedHandler);
  EXPECT_FALSE(Saved1);
  EXPECT_FALSE(Error.isEmpty());
  // Accepts either the store's own "large" wording or the system text for EFBIG.
  EXPECT_TRUE(Error.contains(u"large") || Error.contains(u"File too")) << Error.toStdString();
  EXPECT_EQ(ReadAll(Path), Before);
  EXPECT_EQ(FolderEntries(Dir.path()), std::vector<QString>{u"Project.son"_s});  // no stray temporary

  // A tree the reader would refuse is not written either.
  TSonTag Deep(u"d"_s);
  TSonTag* Tip = &Deep;
  // The root plus 100 nested children is 101 levels, over the limit of 64, so the save fails
  // before anything touches the file.
  for (int I = 0; I < 100; ++I) Tip = &Tip->CreateTag(u"d"_s);
  EXPECT_FALSE(SaveSonFile(Path, Deep));
  EXPECT_EQ(ReadAll(Path), Before);

  // A folder that cannot exist.
  EXPECT_FALSE(SaveSonFile(Path + u"/Inside.son"_s, Old, &Error));
  EXPECT_FALSE(Error.isEmpty());
  EXPECT_EQ(ReadAll(Path), Before);

  // And a successful save replaces the file.
  ASSERT_TRUE(SaveSonFile(Path, BigTree()));
  TSonTag Back;
  ASSERT_TRUE(LoadSonFile(Path, u"Root"_s, Back));
  EXPECT_TRUE(Back.SameTree(BigTree()));
  EXPECT_EQ(FolderEntries(Dir.path()), std::vector<QString>{u"Project.son"_s});
}

}  // namespace
}  // namespace mozaro
