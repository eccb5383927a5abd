// Settings and content-library files (ST-01, ST-03, ST-06, ST-07, ST-09, ST-11), their values
// (NV-07 pixel access, NV-16, NV-17) and template placeholders (RF-05), each in a sandboxed home.
#include "ReliabilityFixture.h"

#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include "catalogues/CatalogueFiles.h"
#include "catalogues/TManagerPreset.h"
#include "catalogues/TManagerProject.h"
#include "catalogues/TManagerTag.h"
#include "components/TGR32_Curve.h"
#include "components/TGR32_FilterCollection.h"
#include "components/TGR32_FrameBitmap.h"
#include "components/TGR32_Gradient.h"
#include "components/TGR32_Shape.h"
#include "engine/TGR32_CoreLayer.h"
#include "engine/TGR32_PictureLayer.h"
#include "engine/TGR32_TransformLayer.h"
#include "generate/CollageGenerate.h"
#include "generate/CollageGridFile.h"
#include "storage/TTempFolder.h"

namespace mozaro::test {
namespace {

class SettingsRows : public ReliabilityTest {
 protected:
  QString EnvFile(const TSonTag& Root) {
    const QString Path = Work(QStringLiteral("Env.son"));
    EXPECT_TRUE(SaveSonFile(Path, Root));
    return Path;
  }
  static TSonTag EnvRoot() { return TSonTag(QStringLiteral("TGR32_QvoProjectView")); }
};

// ST-01: a first run has no settings of its own: the shipped files are found and read, a missing user
// file leaves the defaults, and nothing is created anywhere by reading.
TEST_F(SettingsRows, ST01_FirstRunUsesDefaults) {
  const TSandboxSnapshot Before = Box->Snapshot();
  const QString Env = FindCatalogueFile(EnvFileName.toString());
  EXPECT_TRUE(Env.startsWith(QStringLiteral(MOZARO_DATA_DIR))) << Env.toStdString();
  EXPECT_FALSE(Project->LoadEnvSon(Box->Config() + QStringLiteral("/Tessaly/Mozaro/Config/Env.son")));
  EXPECT_EQ(Project->DesignQuality(), 60);
  EXPECT_EQ(Project->History().Depth(), 100);
  EXPECT_EQ(Project->LayerAlphaHitSize(), 10);
  EXPECT_TRUE(Project->LoadEnvSon(Env)) << "the shipped settings read";
  TManagerProject Recent;
  EXPECT_TRUE(Recent.LoadSon(Box->Data() + QStringLiteral("/Tessaly/Mozaro/Config/Projects.son")));
  EXPECT_EQ(Recent.Count(), 0);
  EXPECT_EQ(Recent.Depth(), TManagerProject::DefaultDepth);
  ExpectNoChanges(Before, {Project->TempFolder()});
}

// ST-03, NV-07, NV-16, NV-17: each setting is checked on its own. A value that does not convert is
// skipped (the rest loads), numbers are clamped, class names that are unknown, empty or of the wrong
// kind keep the previous class, and out-of-range ordinals keep the previous mode.
TEST_F(SettingsRows, ST03_EnvValuesPerKey) {
  struct TCase {
    const char* Id;
    std::vector<std::pair<QString, QString>> Tags;
    std::function<void(TGR32_CoreProject&)> Check;
  };
  const std::vector<TCase> Cases = {
      {"ST-03 bad number skipped, the rest loads",
       {{"DesignQuality", "abc"}, {"LayerAlphaHitSize", "4"}, {"SelectedLayer", "yes"}, {"LayerAlphaHit", "0"}},
       [](TGR32_CoreProject& P) {
         EXPECT_EQ(P.DesignQuality(), 60);
         EXPECT_EQ(P.LayerAlphaHitSize(), 4);
         EXPECT_TRUE(P.SelectedLayer());
         EXPECT_FALSE(P.LayerAlphaHit());
       }},
      {"NV-17 history depth -1", {{"TGR32_History/Depth", "-1"}}, [](TGR32_CoreProject& P) { EXPECT_EQ(P.History().Depth(), 1); }},
      {"NV-17 history depth 0", {{"TGR32_History/Depth", "0"}}, [](TGR32_CoreProject& P) { EXPECT_EQ(P.History().Depth(), 1); }},
      {"NV-17 history depth 2^31-1", {{"TGR32_History/Depth", "2147483647"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.History().Depth(), 1000); }},
      {"NV-17 history depth not a number", {{"TGR32_History/Depth", "many"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.History().Depth(), 100); }},
      {"NV-17 design quality 0", {{"DesignQuality", "0"}}, [](TGR32_CoreProject& P) { EXPECT_EQ(P.DesignQuality(), 1); }},
      {"NV-17 design quality 1000", {{"DesignQuality", "1000"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.DesignQuality(), 100); }},
      {"NV-17 alpha hit size -5", {{"LayerAlphaHitSize", "-5"}}, [](TGR32_CoreProject& P) { EXPECT_EQ(P.LayerAlphaHitSize(), 0); }},
      {"NV-17 alpha hit size 1e9", {{"LayerAlphaHitSize", "1000000000"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.LayerAlphaHitSize(), TGR32_CoreLayer::MaxAlphaHitSize); }},
      {"NV-16 unknown resampler", {{"DesignedResampler", "TNoSuchResampler"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.DesignedResampler().Name, "TNearestResampler"); }},
      {"NV-16 empty resampler", {{"ReleaseResampler", ""}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.ReleaseResampler().Name, "TKernelResampler"); }},
      {"NV-16 kernel named as resampler", {{"ReleaseResampler", "TCubicKernel"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.ReleaseResampler().Name, "TKernelResampler"); }},
      {"NV-16 resampler named as kernel", {{"ReleaseKernel", "TLinearResampler"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.ReleaseResamplerKernel().Name, "TCubicKernel"); }},
      {"NV-07 pixel access 99", {{"DesignedPixelAccess", "99"}, {"ReleasePixelAccess", "-1"}},
       [](TGR32_CoreProject& P) {
         EXPECT_EQ(P.DesignedResamplerPixelAccess(), TPixelAccessMode::pamTransparentEdge);
         EXPECT_EQ(P.ReleaseResamplerPixelAccess(), TPixelAccessMode::pamTransparentEdge);
       }},
      {"ST-03 bad value inside a tool's settings skips that tool only",
       {{"TGR32_TransformLayer/AngleStep", "x"}, {"TGR32_History/Depth", "30"}},
       [](TGR32_CoreProject& P) { EXPECT_EQ(P.History().Depth(), 30); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Id);
    TGR32_QvoProjectView Fresh;
    TSonTag Root = EnvRoot();
    for (const auto& [Path, Value] : C.Tags) {
      const QStringList Parts = Path.split(u'/');
      TSonTag* Tag = &Root;
      for (int I = 0; I + 1 < Parts.size(); ++I) Tag = &Tag->CreateTag(Parts[I]);
      Tag->Add(Parts.back(), Value);
    }
    EXPECT_TRUE(Fresh.LoadEnvSon(EnvFile(Root)));
    C.Check(Fresh);
  }
}

// NV-17: the largest alpha-hit size keeps a hit test bounded (a 201 × 201 square at most).
TEST_F(SettingsRows, NV17_AlphaHitAtTheCapIsBounded) {
  TGR32_CorePage& Page = Project->Pages().CreatePage();
  Project->SetActivePage(&Page);
  auto& Layer = Page.Layers().Add<TGR32_CoreLayer>();
  Layer.SetLocation(TFloatRect{10, 10, 300, 300});
  Layer.SetAlphaHitSize(2'000'000'000);
  EXPECT_EQ(Layer.AlphaHitSize(), TGR32_CoreLayer::MaxAlphaHitSize);
  Project->SetLayerAlphaHitSize(-7);
  EXPECT_EQ(Project->LayerAlphaHitSize(), 0);
  EXPECT_EQ(Layer.AlphaHitSize(), 0);
}

// ST-06: the recent-project list stays bounded whatever the file says, and opening any of its
// strange entries fails at once without blocking.
TEST_F(SettingsRows, ST06_RecentProjectsFile) {
  const QString Fifo = Work(QStringLiteral("fifo.cpf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QString ZeroLink = Work(QStringLiteral("zero.cpf"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ZeroLink));
  const QStringList Entries = {Work(QStringLiteral("missing.cpf")), Box->Work(), Fifo, ZeroLink,
                               QStringLiteral("/dev/zero"), QStringLiteral("relative/album.cpf"),
                               QStringLiteral("/") + QString(65536, u'a') + QStringLiteral(".cpf"),
                               QStringLiteral("/tmp/a\x01\x1b[31mb.cpf"), QStringLiteral("   ")};
  for (const QString& Depth : {QStringLiteral("-1"), QStringLiteral("1000000000"), QStringLiteral("x")}) {
    SCOPED_TRACE(Depth.toStdString());
    TSonTag Root(TManagerProject::RootTag.toString());
    Root.Add(TManagerProject::DepthTag.toString(), Depth);
    for (int Repeat = 0; Repeat < 30; ++Repeat)
      for (const QString& E : Entries) Root.Add(TManagerProject::ProjectTag.toString(), E + QString::number(Repeat));
    for (const QString& E : Entries) Root.Add(TManagerProject::ProjectTag.toString(), E);
    const QString File = Work(QStringLiteral("Projects.son"));
    ASSERT_TRUE(SaveSonFile(File, Root));
    TManagerProject Recent;
    EXPECT_TRUE(Recent.LoadSon(File));
    EXPECT_GE(Recent.Depth(), 0);
    EXPECT_LE(Recent.Depth(), TManagerProject::MaxDepth);
    EXPECT_LE(Recent.Count(), TManagerProject::MaxDepth);
    for (const QString& E : Recent.List()) {
      EXPECT_LE(E.size(), TManagerProject::MaxPathLength);
      EXPECT_FALSE(E.contains(u'\x01'));
    }
  }
  for (const QString& E : Entries) {
    SCOPED_TRACE(E.left(80).toStdString());
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_FALSE(LoadChecked(E));
    EXPECT_FALSE(Project->LastError().isEmpty());
    EXPECT_LT(Clock.elapsed(), HangGuardMs);
  }
}

// ST-07: a settings file that cannot be written is reported and the old one stays byte-identical.
TEST_F(SettingsRows, ST07_UnwritableSettingsKeepTheOldFile) {
  const QString Folder = Work(QStringLiteral("Config"));
  ASSERT_TRUE(QDir().mkpath(Folder));
  const QString Env = Folder + QStringLiteral("/Env.son");
  ASSERT_TRUE(Project->SaveEnvSon(Env));
  QFile Old(Env);
  ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Old.readAll();
  Old.close();
  // The target replaced by a folder, and a target below a file: both refused, nothing left behind.
  const QString AsFolder = Work(QStringLiteral("Folder.son"));
  ASSERT_TRUE(QDir().mkpath(AsFolder + QStringLiteral("/inner")));
  const QString BelowFile = Env + QStringLiteral("/Env.son");
  Project->SetDesignQuality(33);
  const TSandboxSnapshot Before = Box->Snapshot();
  EXPECT_FALSE(Project->SaveEnvSon(AsFolder));
  EXPECT_FALSE(Project->SaveEnvSon(BelowFile));
  ExpectNoChanges(Before, {Project->TempFolder()});
  QFile After(Env);
  ASSERT_TRUE(After.open(QIODevice::ReadOnly));
  EXPECT_EQ(After.readAll(), Bytes);
  EXPECT_TRUE(QFileInfo(AsFolder + QStringLiteral("/inner")).isDir());
}

// ST-09: folders of a crashed view (dead process) do not block a start: they are removed, a live
// process's folder and anything that is not ours stay.
TEST_F(SettingsRows, ST09_StaleFoldersDoNotBlockAStart) {
  const QString Temp = QFileInfo(Box->Temp()).canonicalFilePath() + u'/';
  // A process id no process has: above the kernel's pid_max.
  const QString Dead = Temp + QStringLiteral("mozaro-%1-%2-aB3dE6").arg(::getuid()).arg(4194305);
  const QString Live = Temp + QStringLiteral("mozaro-%1-%2-aB3dE7").arg(::getuid()).arg(::getpid());
  const QString Foreign = Temp + QStringLiteral("mozaro-notours");
  for (const QString& F : {Dead, Live, Foreign}) {
    ASSERT_TRUE(QDir().mkpath(F + QStringLiteral("/sub")));
    Put(QStringLiteral("x"), "x");
    ASSERT_TRUE(QFile::copy(Work(QStringLiteral("x")), F + QStringLiteral("/sub/x")));
  }
  EXPECT_EQ(TTempFolder::CleanStale(), 1);
  EXPECT_FALSE(QFileInfo::exists(Dead));
  EXPECT_TRUE(QFileInfo::exists(Live + QStringLiteral("/sub/x")));
  EXPECT_TRUE(QFileInfo::exists(Foreign + QStringLiteral("/sub/x")));
  TGR32_QvoProjectView Next;
  Next.SetCompanyName(QStringLiteral("Tessaly"));
  Next.SetProgramName(QStringLiteral("Mozaro.Test"));
  Next.Loaded();
  EXPECT_TRUE(QFileInfo(Next.TempFolder()).isDir());
}

// ST-11: every content-library loader meets the same hostile inputs as documents do. A loader refuses
// (false, or an empty catalogue with a reason) without hanging; the valid file loads.
TEST_F(SettingsRows, ST11_ContentLibraryLoaders) {
  struct TLoader {
    const char* Name;
    QString Valid;  // a shipped file
    std::function<bool(const QString&)> Load;  // true: accepted
    /// A malformed number: component files refuse the whole file (R); filter presets and catalogues skip
    /// that value or entry (S).
    bool BadNumberAccepted = false;
  };
  const QString D = QStringLiteral(MOZARO_DATA_DIR "/");
  const std::vector<TLoader> Loaders = {
      {"frame", D + "Frame/Classic/Wood.son", [](const QString& F) { return TGR32_FrameBitmap().LoadSon(F); }},
      {"gradient", D + "Gradient/20260101000000001.son", [](const QString& F) { return TGR32_Gradient().LoadSon(F); }},
      {"shape", D + "Shape/Basic/20260101000000003.son", [](const QString& F) { return TGR32_Shape().LoadSon(F); }},
      {"filter preset", QString(),
       [](const QString& F) {
         TGR32_FilterCollection C;
         return C.LoadSon(F, true);
       },
       true},
      {"page presets", D + "Language/Eng/Preset.son",
       [](const QString& F) {
         TManagerPreset P;
         (void)P.LoadSon(F);
         return P.LastError().isEmpty();
       },
       true},
      {"print presets", D + "Language/Eng/PrintPreset.son",
       [](const QString& F) {
         TManagerPreset P;
         (void)P.LoadSon(F);
         return P.LastError().isEmpty();
       },
       true},
      {"collage template", D + "Collage/Grid/20260101000000001.son",
       [](const QString& F) {
         TGR32_CollageGridGenerate Grid;
         return CollageGridLoadFromFile(Grid, F);
       }},
      {"tags", QString(),
       [](const QString& F) {
         TManagerTag T;
         (void)T.LoadSon(F);
         return T.LastError().isEmpty();
       },
       true},
  };
  // A filter preset and a tag list of our own making, as the program writes them.
  {
    TGR32_FilterCollection C;
    C.Create(QStringLiteral("TGR32_GausianBlurFilter"));
    ASSERT_TRUE(C.SaveSon(Work(QStringLiteral("filters.son"))));
    TManagerTag T;
    T.Add(QStringLiteral("Summer"), QStringLiteral("1"));
    ASSERT_TRUE(T.SaveSon(Work(QStringLiteral("tags.son"))));
  }
  const QString Fifo = Work(QStringLiteral("fifo.son"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const QString Zero = Work(QStringLiteral("zero.son"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Zero));

  for (TLoader L : Loaders) {
    SCOPED_TRACE(L.Name);
    if (L.Valid.isEmpty())
      L.Valid = Work(QString::fromLatin1(L.Name == std::string_view("tags") ? "tags.son" : "filters.son"));
    QFile F(L.Valid);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << L.Valid.toStdString();
    const QByteArray Good = F.readAll();
    EXPECT_TRUE(L.Load(L.Valid)) << "the valid file";
    const qsizetype RootStart = Good.indexOf("<t n=\"");
    ASSERT_GE(RootStart, 0);
    QByteArray WrongRoot = Good;
    WrongRoot.insert(RootStart + 6, "X");
    // The first number of the file made malformed.
    QByteArray BadNumber = Good;
    static const QRegularExpression Number(QStringLiteral("v=\"-?[0-9][0-9,]*\""));
    const QRegularExpressionMatch M = Number.match(QString::fromUtf8(Good));
    const bool HasNumber = M.hasMatch();
    if (HasNumber) BadNumber.replace(M.captured(0).toUtf8(), "v=\"12abc\"");
    QByteArray Deep = Good.left(Good.indexOf('>', RootStart) + 1);
    for (int I = 0; I < 100000; ++I) Deep.append("<t n=\"a\">");
    struct TInput {
      const char* Id;
      QString Path;
    };
    const std::vector<TInput> Inputs = {
        {"ST-11 empty", Put(QStringLiteral("empty.son"), {})},
        {"ST-11 garbage", Put(QStringLiteral("garbage.son"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11))},
        {"ST-11 cut in half", Put(QStringLiteral("half.son"), Good.left(Good.size() / 2))},
        {"ST-11 another root", Put(QStringLiteral("root.son"), WrongRoot)},
        {"ST-11 depth 100000", Put(QStringLiteral("deep.son"), Deep)},
        {"ST-11 billion laughs",
         Put(QStringLiteral("laughs.son"),
             "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
                 Good.mid(RootStart).replace("v=\"", "v=\"&d;"))},
        {"ST-11 FIFO", Fifo},
        {"ST-11 link to /dev/zero", Zero},
        {"ST-11 folder", Box->Work()},
    };
    std::vector<TInput> All = Inputs;
    if (HasNumber) All.push_back({"ST-11 malformed number", Put(QStringLiteral("number.son"), BadNumber)});
    for (const TInput& In : All) {
      SCOPED_TRACE(In.Id);
      const TSandboxSnapshot Before = Box->Snapshot();
      QElapsedTimer Clock;
      Clock.start();
      bool Accepted = true;
      try {
        Accepted = L.Load(In.Path);
      } catch (const std::exception& E) {
        ADD_FAILURE() << "escaped: " << E.what();
      }
      const bool Malformed = std::string_view(In.Id) == "ST-11 malformed number";
      EXPECT_EQ(Accepted, Malformed && L.BadNumberAccepted);
      EXPECT_LT(Clock.elapsed(), HangGuardMs);
      ExpectNoChanges(Before);
    }
  }
}

// ST-11 with RF-01/RF-02: a downloaded frame pack naming files outside the data folders: the names
// count as missing and nothing outside is read.
TEST_F(SettingsRows, ST11_FramePackNamesStayInsideTheDataFolders) {
  const QString Pack = Box->Data() + QStringLiteral("/Tessaly/Mozaro/Frame/Pack");
  ASSERT_TRUE(QDir().mkpath(Pack));
  Put(QStringLiteral("secret.png"), PngBytes());
  for (const QString& Name : {Work(QStringLiteral("secret.png")), QStringLiteral("../../../../../work/secret.png"),
                              QStringLiteral("/etc/passwd")}) {
    SCOPED_TRACE(Name.toStdString());
    TSonTag Root(QStringLiteral("TGR32_FrameBitmap"));
    Root.Add(QStringLiteral("Types"), QStringLiteral("1"));
    Root.Add(QStringLiteral("Enable"), QStringLiteral("1"));
    Root.CreateTag(QStringLiteral("Frame")).Add(QStringLiteral("Name"), Name);
    const QString File = Pack + QStringLiteral("/Evil.son");
    ASSERT_TRUE(SaveSonFile(File, Root));
    TGR32_FrameBitmap Frame;
    ClearMissingFileList();
    (void)Frame.LoadSon(File);
    TSonTag Back(QStringLiteral("TGR32_FrameBitmap"));
    Frame.SaveSonTags(Back);
    QStringList Uses;
    Frame.GetUsesFile(Uses);
    for (const QString& U : Uses) EXPECT_FALSE(U.contains(QStringLiteral("secret")) || U == u"/etc/passwd") << U.toStdString();
  }
}

// RF-05: the blank-photo placeholder of templates is found in the base folder only, however it is
// spelled; a same-named file in the user folder or the project does not replace it.
TEST_F(SettingsRows, RF05_TemplatePlaceholderResolvesAgainstTheBaseFolder) {
  const QString UserImage = Box->Data() + QStringLiteral("/Tessaly/Mozaro/Image");
  ASSERT_TRUE(QDir().mkpath(UserImage));
  Put(QStringLiteral("fake.png"), PngBytes(5, 5, qRgb(1, 2, 3)));
  ASSERT_TRUE(QFile::copy(Work(QStringLiteral("fake.png")), UserImage + QStringLiteral("/Blank.png")));
  const QString Base = QStringLiteral(MOZARO_DATA_DIR "/Image/Blank.png");
  for (const QString& Spelling :
       {QStringLiteral("Image/Blank.png"), QStringLiteral("Image\\Blank.png"), QStringLiteral("$DataFolder$Image/Blank.png"),
        QStringLiteral("$datafolder$Image\\Blank.png"), QStringLiteral("$DATAFOLDER$/Image/Blank.png"),
        QStringLiteral("image/BLANK.png")}) {
    SCOPED_TRACE(Spelling.toStdString());
    TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
    Root.Add(QStringLiteral("ActivePage"), QStringLiteral("P"));
    TSonTag& Page = Root.CreateTag(QStringLiteral("Pages")).CreateTag(QStringLiteral("TGR32_CorePage"));
    Page.Add(QStringLiteral("Caption"), QStringLiteral("P"));
    TSonTag& Layer = Page.CreateTag(QStringLiteral("Layers")).CreateTag(QStringLiteral("TGR32_PictureLayer"));
    Layer.CreateTag(QStringLiteral("Picture")).Add(QStringLiteral("Name"), Spelling);
    // The project packs a file of the same name as well: it must not stand in for the placeholder.
    std::vector<TRawEntry> Extra;
    Extra.push_back({"Blank.png", PngBytes(7, 7, qRgb(9, 9, 9))});
    ASSERT_TRUE(LoadChecked(PackTree(QStringLiteral("template.ctf"), Root, std::move(Extra))))
        << Project->LastError().toStdString();
    auto* Photo = dynamic_cast<TGR32_PictureLayer*>(Project->Pages().Items(0)->Layers().Items(0));
    ASSERT_NE(Photo, nullptr);
    EXPECT_EQ(QFileInfo(Photo->Picture().Name()).canonicalFilePath(), QFileInfo(Base).canonicalFilePath());
    Project->Clear(true);
  }
}

}  // namespace
}  // namespace mozaro::test
