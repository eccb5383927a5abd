// Project archives that are damaged or built to attack the reader (AR-08, AR-18, AR-19, AR-23,
// AR-25, AR-26, AR-27), opened through the engine's Load inside a sandbox.
#include "ReliabilityFixture.h"

#include <unistd.h>

#include "engine/TGR32_PictureLayer.h"
#include "storage/TTempFolder.h"

namespace mozaro::test {
namespace {

class ArchiveRows : public ReliabilityTest {
 protected:
  /// A project of one page whose photo layer shows the packed "photo.png".
  static TSonTag PhotoTree() {
    TSonTag Root(QStringLiteral("TGR32_QvoProjectView"));
    Root.Add(QStringLiteral("ActivePage"), QStringLiteral("Page"));
    TSonTag& Page = Root.CreateTag(QStringLiteral("Pages")).CreateTag(QStringLiteral("TGR32_CorePage"));
    Page.Add(QStringLiteral("Caption"), QStringLiteral("Page"));
    TSonTag& Layer = Page.CreateTag(QStringLiteral("Layers")).CreateTag(QStringLiteral("TGR32_PictureLayer"));
    TSonTag& Location = Layer.CreateTag(QStringLiteral("Location"));
    Location.AddFloat(QStringLiteral("Left"), 0.1f);
    Location.AddFloat(QStringLiteral("Top"), 0.1f);
    Location.AddFloat(QStringLiteral("Right"), 0.9f);
    Location.AddFloat(QStringLiteral("Bottom"), 0.9f);
    Layer.CreateTag(QStringLiteral("Picture")).Add(QStringLiteral("Name"), QStringLiteral("photo.png"));
    return Root;
  }

  TRawEntry SonEntry(const TSonTag& Root) const { return {"Project.son", SonBytes(Root), 8}; }
  static TRawEntry PhotoEntry() { return {"photo.png", PngBytes()}; }

  /// The missing-file list after the active page was drawn.
  QStringList MissingAfterPaint() {
    Project->Paint();
    return MissingFileList();
  }
};

// AR-08: a CRC mismatch in "Project.son" refuses the archive; in an image entry that image counts as
// missing and the rest loads. Every entry is read to its end, so the CRC is always checked.
TEST_F(ArchiveRows, AR08_CrcMismatch) {
  TRawEntry BadSon = SonEntry(PhotoTree());
  BadSon.Crc = Crc32Of(BadSon.Data) ^ 0x10;
  ExpectRefused(Put(QStringLiteral("bad-son.cpf"), BuildZip({{BadSon, PhotoEntry()}})), "AR-08 Project.son");

  // Flip one byte of the stored photo data, keeping the recorded CRC of the original.
  TRawEntry BadPhoto = PhotoEntry();
  BadPhoto.Crc = Crc32Of(BadPhoto.Data);
  BadPhoto.Data[BadPhoto.Data.size() / 2] = char(BadPhoto.Data[BadPhoto.Data.size() / 2] ^ 0x5A);
  ASSERT_TRUE(LoadChecked(Put(QStringLiteral("bad-photo.cpf"), BuildZip({{SonEntry(PhotoTree()), BadPhoto}}))))
      << Project->LastError().toStdString();
  EXPECT_EQ(TempFiles(), QStringList{QStringLiteral("Project.son")}) << "the damaged entry is not kept";
  ASSERT_EQ(Project->Pages().Count(), 1);
  const QStringList Missing = MissingAfterPaint();
  ASSERT_EQ(Missing.size(), 1);
  EXPECT_TRUE(Missing[0].endsWith(QStringLiteral("photo.png"))) << Missing[0].toStdString();
}

// AR-18: many central records sharing one compressed kernel, with sizes lied about. Whatever the
// layout, the archive is refused before or while reading, and nothing stays in the temp folder.
TEST_F(ArchiveRows, AR18_OverlappingEntries) {
  const QByteArray Zeros(1 << 20, '\0');
  struct TCase {
    const char* Id;
    TRawZip Zip;
  };
  std::vector<TCase> Cases;
  {
    // Central records named differently from the one local header they all point at.
    TRawZip Z;
    Z.Entries.push_back(SonEntry(PhotoTree()));
    Z.Entries.push_back({"k0.png", Zeros, 8});
    for (int I = 1; I < 200; ++I) {
      TRawEntry E{QByteArray("k") + QByteArray::number(I) + ".png", Zeros, 8};
      E.WriteLocal = false;
      E.Offset = 0;  // resolved below: the kernel's local header
      Z.Entries.push_back(E);
    }
    Cases.push_back({"AR-18 shared kernel, other names", Z});
  }
  {
    // One kernel, declared small: the actual bytes run past the declared size.
    TRawZip Z;
    Z.Entries.push_back(SonEntry(PhotoTree()));
    TRawEntry Kernel{"k.png", Zeros, 8};
    Kernel.Size = 1000;
    Z.Entries.push_back(Kernel);
    Cases.push_back({"AR-18 kernel size lied about", Z});
  }
  {
    // Project.son's central record pointing into the middle of the kernel's data.
    TRawZip Z;
    TRawEntry Kernel{"k.png", Zeros, 8};
    Z.Entries.push_back(Kernel);
    TRawEntry Son = SonEntry(PhotoTree());
    Son.WriteLocal = false;
    Son.Offset = 40;
    Z.Entries.push_back(Son);
    Cases.push_back({"AR-18 record pointing into another entry", Z});
  }
  for (TCase& C : Cases) {
    // The shared records point at the kernel, which follows Project.son's local header.
    if (C.Zip.Entries.size() > 2 && !C.Zip.Entries[2].WriteLocal && C.Zip.Entries[2].Offset == 0u) {
      const uint32_t KernelOffset = uint32_t(30 + 11 + DeflateRaw(C.Zip.Entries[0].Data).size());
      for (size_t I = 2; I < C.Zip.Entries.size(); ++I) C.Zip.Entries[I].Offset = KernelOffset;
    }
    ExpectRefused(Put(QStringLiteral("overlap.cpf"), BuildZip(C.Zip)), C.Id);
    EXPECT_EQ(QDir(Box->Temp()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1)
        << "only the view's own folder";
  }
}

// AR-19: archives inside the archive are plain files: unpacked flat, never opened, never extracted.
TEST_F(ArchiveRows, AR19_NestedArchivesAreNeverOpened) {
  TRawZip Inner;
  Inner.Entries.push_back(SonEntry(EmptyTree()));
  Inner.Entries.push_back({"payload.txt", "would land in the view folder if opened"});
  const QByteArray InnerBytes = BuildZip(Inner);
  TRawZip Outer;
  Outer.Entries.push_back(SonEntry(PhotoTree()));
  Outer.Entries.push_back(PhotoEntry());
  Outer.Entries.push_back({"inner.cpf", InnerBytes});
  Outer.Entries.push_back({"inner.zip", InnerBytes, 8});
  ASSERT_TRUE(LoadChecked(Put(QStringLiteral("nested.cpf"), BuildZip(Outer)))) << Project->LastError().toStdString();
  EXPECT_EQ(TempFiles(), (QStringList{"Project.son", "inner.cpf", "inner.zip", "photo.png"}));
  EXPECT_EQ(Project->Pages().Count(), 1);
  EXPECT_TRUE(MissingAfterPaint().isEmpty());
}

// AR-23: Zip64 records with absurd counts and offsets are refused.
TEST_F(ArchiveRows, AR23_Zip64WithAbsurdFields) {
  auto Zip64End = [](uint64_t Count, uint64_t Offset, uint64_t Size, uint64_t LocatorOffset) {
    return [=](uint32_t CentralOffset, uint32_t CentralSize) {
      QByteArray B;
      const uint64_t RecordOffset = uint64_t(CentralOffset) + CentralSize;
      Put32(B, 0x06064b50);
      Put64(B, 44);
      Put16(B, 45);
      Put16(B, 45);
      Put32(B, 0);
      Put32(B, 0);
      Put64(B, Count);
      Put64(B, Count);
      Put64(B, Size == UINT64_MAX ? CentralSize : Size);
      Put64(B, Offset == UINT64_MAX ? CentralOffset : Offset);
      Put32(B, 0x07064b50);
      Put32(B, 0);
      Put64(B, LocatorOffset == UINT64_MAX ? RecordOffset : LocatorOffset);
      Put32(B, 1);
      return B;
    };
  };
  struct TCase {
    const char* Id;
    uint64_t Count, Offset, Size, Locator;
  };
  for (const TCase& C : {TCase{"AR-23 entry count 2^63", uint64_t(1) << 63, UINT64_MAX, UINT64_MAX, UINT64_MAX},
                         TCase{"AR-23 count 2^32", uint64_t(1) << 32, UINT64_MAX, UINT64_MAX, UINT64_MAX},
                         TCase{"AR-23 directory offset past the end", 2, uint64_t(1) << 40, UINT64_MAX, UINT64_MAX},
                         TCase{"AR-23 directory size 2^62", 2, UINT64_MAX, uint64_t(1) << 62, UINT64_MAX},
                         TCase{"AR-23 locator pointing past the end", 2, UINT64_MAX, UINT64_MAX, uint64_t(1) << 50},
                         TCase{"AR-23 locator pointing at offset 0", 2, UINT64_MAX, UINT64_MAX, 0}}) {
    TRawZip Z;
    Z.Entries.push_back(SonEntry(PhotoTree()));
    Z.Entries.push_back(PhotoEntry());
    Z.BeforeEnd = Zip64End(C.Count, C.Offset, C.Size, C.Locator);
    Z.EndCount = 0xFFFF;
    Z.EndOffset = 0xFFFFFFFF;
    Z.EndSize = 0xFFFFFFFF;
    ExpectRefused(Put(QStringLiteral("zip64.cpf"), BuildZip(Z)), C.Id);
  }
}

// AR-25: a shared-folder design would use "<temp>/Tessaly/Mozaro/"; a link planted there (and one
// named like a stale view folder) is never followed: the view folder is private and unpredictable,
// and stale-folder cleaning leaves links alone.
TEST_F(ArchiveRows, AR25_PlantedTempLinksAreNeverFollowed) {
  const QString Home = Box->Home();
  Put(QStringLiteral("keep.txt"), "user file");
  ASSERT_TRUE(QFile::copy(Work(QStringLiteral("keep.txt")), Home + QStringLiteral("/keep.txt")));
  ASSERT_TRUE(QFile::link(Home, Box->Temp() + QStringLiteral("/Tessaly")));
  ASSERT_TRUE(QDir().mkpath(Home + QStringLiteral("/Mozaro")));
  const QString Stale = Box->Temp() + QStringLiteral("/mozaro-%1-999999-abcdef").arg(::getuid());
  ASSERT_TRUE(QFile::link(Home, Stale));

  TRawZip Z;
  Z.Entries.push_back(SonEntry(PhotoTree()));
  Z.Entries.push_back(PhotoEntry());
  ASSERT_TRUE(LoadChecked(Put(QStringLiteral("album.cpf"), BuildZip(Z)))) << Project->LastError().toStdString();
  const QString View = Project->TempFolder();
  EXPECT_FALSE(View.contains(QStringLiteral("Tessaly")));
  struct stat St {};
  ASSERT_EQ(::lstat(QFile::encodeName(View).constData(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0700u);
  EXPECT_FALSE(QFileInfo(View).isSymLink());

  const TSandboxSnapshot Before = Box->Snapshot();
  (void)TTempFolder::CleanStale();
  Project->Clear(true);
  Project.reset();
  const QStringList Changes = TSandbox::Changes(Before, Box->Snapshot(), {View});
  EXPECT_TRUE(Changes.isEmpty()) << Changes.join(u'\n').toStdString();
  EXPECT_TRUE(QFileInfo(Stale).isSymLink()) << "a link named like a stale folder stays";
  EXPECT_TRUE(QFileInfo::exists(Home + QStringLiteral("/keep.txt")));
  EXPECT_TRUE(QFileInfo(Home + QStringLiteral("/Mozaro")).isDir());
}

// AR-26: entries no page refers to stay in the view folder only and are not packed on the next save.
TEST_F(ArchiveRows, AR26_UnreferencedEntriesAreNeverRepacked) {
  TRawZip Z;
  Z.Entries.push_back(SonEntry(PhotoTree()));
  Z.Entries.push_back(PhotoEntry());
  TRawEntry Script{"run.sh", "#!/bin/sh\nrm -rf ~\n"};
  Script.External = uint32_t(S_IFREG | 0755) << 16;
  Z.Entries.push_back(Script);
  Z.Entries.push_back({"setup.exe", QByteArray("MZ") + QByteArray(200, '\x90')});
  ASSERT_TRUE(LoadChecked(Put(QStringLiteral("extra.cpf"), BuildZip(Z)))) << Project->LastError().toStdString();
  EXPECT_EQ(TempFiles(), (QStringList{"Project.son", "photo.png", "run.sh", "setup.exe"}));
  EXPECT_FALSE(QFileInfo(Project->TempFolder() + QStringLiteral("run.sh")).isExecutable());

  const QString Resaved = Work(QStringLiteral("resaved.cpf"));
  ASSERT_TRUE(Project->Save(Resaved, true)) << Project->LastError().toStdString();
  const TArchiveResult Packed = VerifyArchive(Resaved);
  ASSERT_TRUE(Packed.Ok()) << Packed.Reason.toStdString();
  EXPECT_EQ(Packed.Names.size(), 2) << Packed.Names.join(u',').toStdString();
  EXPECT_EQ(Packed.Names.value(0), QStringLiteral("Project.son"));
  EXPECT_FALSE(Packed.Names.contains(QStringLiteral("run.sh")));
  EXPECT_FALSE(Packed.Names.contains(QStringLiteral("setup.exe")));
}

// AR-27: a 64 KiB comment and large extra fields are ignored; a local extra length that runs into the
// data or past the end of the file refuses the archive. Either way bounded.
TEST_F(ArchiveRows, AR27_CommentsAndExtraFields) {
  const QByteArray Extra = [] {
    QByteArray B;
    for (int I = 0; I < 1000; ++I) {  // unknown extra blocks of 56 bytes each
      Put16(B, 0xCAFE);
      Put16(B, 52);
      B.append(QByteArray(52, char(I)));
    }
    return B;
  }();
  struct TCase {
    const char* Id;
    std::function<void(TRawZip&)> Patch;
    bool Loads;
  };
  const std::vector<TCase> Cases = {
      {"AR-27 64 KiB comment", [](TRawZip& Z) { Z.Comment = QByteArray(65535, 'c'); }, true},
      // libzip takes the end record that matches the directory; the fake one in the comment is text.
      {"AR-27 comment holding an end record",
       [](TRawZip& Z) {
         QByteArray Fake;
         Put32(Fake, 0x06054b50);
         Fake.append(QByteArray(18, '\xFF'));
         Z.Comment = Fake + QByteArray(100, 'x');
       },
       true},
      {"AR-27 large central extra fields", [&](TRawZip& Z) { Z.Entries[1].CentralExtra = Extra; }, true},
      {"AR-27 large local extra fields", [&](TRawZip& Z) { Z.Entries[1].LocalExtra = Extra; }, true},
      {"AR-27 local extra length into the data", [](TRawZip& Z) { Z.Entries[1].LocalExtraLength = 40; }, false},
      {"AR-27 local extra length past the end", [](TRawZip& Z) { Z.Entries[1].LocalExtraLength = 0xFFFF; }, false},
      {"AR-27 Zip64 extra block with absurd sizes",
       [](TRawZip& Z) {
         QByteArray B;
         Put16(B, 0x0001);
         Put16(B, 16);
         Put64(B, uint64_t(1) << 62);
         Put64(B, uint64_t(1) << 61);
         Z.Entries[1].CentralExtra = B;
       },
       true},
  };
  for (const TCase& C : Cases) {
    TRawZip Z;
    Z.Entries.push_back(SonEntry(PhotoTree()));
    Z.Entries.push_back(PhotoEntry());
    C.Patch(Z);
    const QString Path = Put(QStringLiteral("extra.cpf"), BuildZip(Z));
    if (C.Loads) {
      SCOPED_TRACE(C.Id);
      EXPECT_TRUE(LoadChecked(Path)) << Project->LastError().toStdString();
      EXPECT_TRUE(MissingAfterPaint().isEmpty());
      Project->Clear(true);
    } else {
      ExpectRefused(Path, C.Id);
    }
  }
}

}  // namespace
}  // namespace mozaro::test
