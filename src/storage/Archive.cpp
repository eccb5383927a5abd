#include "storage/Archive.h"

#include "storage/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mozaro {

namespace {

using enum TArchiveError;

constexpr int64_t MinZipSize = 22;  // an end-of-central-directory record alone
constexpr size_t BufferSize = 1 << 16;
// DEFLATE cannot expand more than 1032:1 (258 bytes per two-bit code); more is a lie or a crafted stream.
constexpr uint64_t MaxDeflateRatio = 1032;
constexpr uint64_t DeflateSlack = 1024;

struct TZipDiscard {
  void operator()(zip_t* Z) const {
    if (Z) zip_discard(Z);
  }
};
using TZipPtr = std::unique_ptr<zip_t, TZipDiscard>;

struct TPlanned {
  zip_uint64_t Index = 0;
  QString Name;
  uint64_t Size = 0;
};

TArchiveResult Refuse(TArchiveError Error, const QString& Reason, const QString& Entry = {}) {
  TArchiveResult R;
  R.Error = Error;
  R.Reason = Reason;
  R.Entry = Entry;
  return R;
}

QString ErrnoText(int Errno) { return QString::fromLocal8Bit(std::strerror(Errno)); }

TArchiveResult RefuseOpen(int ZipError) {
  switch (ZipError) {
    case ZIP_ER_NOZIP:
      return Refuse(aeNotZip, QStringLiteral("not a ZIP archive"));
    case ZIP_ER_EXISTS:
      return Refuse(aeInconsistent, QStringLiteral("duplicate entry names"));
    case ZIP_ER_MEMORY:
    case ZIP_ER_READ:
    case ZIP_ER_OPEN:
    case ZIP_ER_SEEK:
      return Refuse(aeCannotOpen, QStringLiteral("cannot read the archive"));
    default:
      break;
  }
  zip_error_t E;
  zip_error_init_with_code(&E, ZipError);
  const QString Text = QString::fromUtf8(zip_error_strerror(&E));
  zip_error_fini(&E);
  return Refuse(aeInconsistent, QStringLiteral("damaged archive: %1").arg(Text));
}

bool IsTagFileName(const QString& Name) { return Name.endsWith(QLatin1String(".son"), Qt::CaseInsensitive); }

/// Structural checks of every entry, before anything is read or written. Fills Plan with the file entries.
TArchiveResult CheckEntries(zip_t* Z, const TArchiveLimits& Limits, uint64_t TotalCap, std::vector<TPlanned>& Plan) {
  const zip_int64_t Count = zip_get_num_entries(Z, 0);
  if (Count < 0) return Refuse(aeInconsistent, QStringLiteral("damaged archive directory"));
  if (Count > Limits.MaxEntries)
    return Refuse(aeTooManyEntries, QStringLiteral("%1 entries (at most %2)").arg(Count).arg(Limits.MaxEntries));

  QSet<QString> Seen;
  // Folders that nested file names need, and the names of the files themselves (ignoring case): a name
  // that is both ("a" and "a/b.jpg") could not be unpacked, or only on a case-sensitive file system.
  QSet<QString> Folders;
  QStringList Files;
  uint64_t Total = 0;
  bool HaveRequired = Limits.RequiredEntry.isEmpty();
  for (zip_uint64_t I = 0; I < zip_uint64_t(Count); ++I) {
    const char* RawName = zip_get_name(Z, I, ZIP_FL_ENC_RAW);
    if (!RawName) return Refuse(aeInconsistent, QStringLiteral("unreadable entry name"));
    // Names are compared as Latin-1 bytes: anything outside the accepted ASCII set fails either way.
    QString Name = QString::fromLatin1(RawName);
    const bool Directory = Name.endsWith(u'/');
    const QString Bare = Directory ? Name.chopped(1) : Name;
    if (!IsValidArchivePath(Bare)) return Refuse(aeBadName, QStringLiteral("unsafe entry name"), Name);
    const QString Key = Bare.toLower();
    if (Seen.contains(Key)) return Refuse(aeDuplicateName, QStringLiteral("duplicate entry name"), Name);
    Seen.insert(Key);

    zip_stat_t St;
    zip_stat_init(&St);
    if (zip_stat_index(Z, I, 0, &St) != 0) return Refuse(aeInconsistent, QStringLiteral("damaged entry"), Name);
    const zip_uint64_t Needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((St.valid & Needed) != Needed) return Refuse(aeInconsistent, QStringLiteral("damaged entry"), Name);
    if (St.encryption_method != ZIP_EM_NONE)
      return Refuse(aeEncrypted, QStringLiteral("encrypted archives are not supported"), Name);
    if (St.comp_method != ZIP_CM_STORE && St.comp_method != ZIP_CM_DEFLATE)
      return Refuse(aeUnsupportedMethod, QStringLiteral("unsupported compression method %1").arg(St.comp_method), Name);

    zip_uint8_t OpSys = 0;
    zip_uint32_t Attributes = 0;
    if (zip_file_get_external_attributes(Z, I, 0, &OpSys, &Attributes) != 0)
      return Refuse(aeInconsistent, QStringLiteral("damaged entry"), Name);
    if (OpSys == ZIP_OPSYS_UNIX) {
      const mode_t Type = mode_t(Attributes >> 16) & S_IFMT;
      if (Type == S_IFLNK) return Refuse(aeNotRegularEntry, QStringLiteral("links are not supported"), Name);
      if (Type != 0 && Type != (Directory ? S_IFDIR : S_IFREG))
        return Refuse(aeNotRegularEntry, QStringLiteral("entry is not a regular file"), Name);
    }
    if (Directory) continue;  // never created as such: folders come from the file names below them
    Files.append(Key);
    for (qsizetype Slash = Key.indexOf(u'/'); Slash >= 0; Slash = Key.indexOf(u'/', Slash + 1))
      Folders.insert(Key.left(Slash));

    if (St.size > uint64_t(Limits.MaxEntrySize) || (IsTagFileName(Name) && St.size > uint64_t(Limits.MaxTagFileSize)))
      return Refuse(aeEntryTooLarge, QStringLiteral("entry of %1 bytes is too large").arg(St.size), Name);
    if (St.comp_method == ZIP_CM_STORE && St.size != St.comp_size)
      return Refuse(aeSizeMismatch, QStringLiteral("stored entry with two different sizes"), Name);
    if (St.comp_method == ZIP_CM_DEFLATE && St.size > DeflateSlack &&
        (St.size - DeflateSlack) / MaxDeflateRatio > St.comp_size)
      return Refuse(aeSizeMismatch, QStringLiteral("declared size impossible for the compressed size"), Name);
    Total += St.size;
    if (Total > TotalCap)
      return Refuse(aeTotalTooLarge, QStringLiteral("the archive unpacks to more than %1 bytes").arg(TotalCap), Name);
    if (Name == Limits.RequiredEntry) {
      if (St.size == 0) return Refuse(aeMissingRequired, QStringLiteral("%1 is empty").arg(Name), Name);
      HaveRequired = true;
    }
    Plan.push_back({I, Name, St.size});
  }
  for (const QString& File : Files)
    if (Folders.contains(File)) return Refuse(aeBadName, QStringLiteral("a file name is also a folder name"), File);
  if (!HaveRequired) return Refuse(aeMissingRequired, QStringLiteral("%1 is missing").arg(Limits.RequiredEntry));
  return {};
}

/// Closes a descriptor unless it is the extraction folder itself.
void CloseFolder(int Fd, int DirFd) {
  if (Fd >= 0 && Fd != DirFd) ::close(Fd);
}

/// The folder below DirFd that holds the nested entry Name ("a/b/c.jpg" → "a/b"), made where missing (0700)
/// and never entered through a link. Folders made are appended to Created (relative names, parents first).
/// Returns DirFd itself for a flat name, -1 with errno set on failure.
int EntryFolder(int DirFd, const QString& Name, QStringList& Created) {
  const QStringList Parts = Name.split(u'/');
  int Fd = DirFd;
  QString Relative;
  for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
    const QByteArray Segment = Parts[I].toLatin1();
    Relative += (Relative.isEmpty() ? QString() : QStringLiteral("/")) + Parts[I];
    if (::mkdirat(Fd, Segment.constData(), 0700) == 0) {
      Created.append(Relative);
    } else if (errno != EEXIST) {
      const int Errno = errno;
      CloseFolder(Fd, DirFd);
      errno = Errno;
      return -1;
    }
    const int Next = ::openat(Fd, Segment.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int Errno = errno;
    CloseFolder(Fd, DirFd);
    if (Next < 0) {
      errno = Errno;
      return -1;
    }
    Fd = Next;
  }
  return Fd;
}

/// The last segment of a stored name.
QByteArray LeafName(const QString& Name) { return Name.mid(Name.lastIndexOf(u'/') + 1).toLatin1(); }

/// Reads every planned entry to its end (so libzip checks the CRC) and, when DirFd is a folder, writes it there.
TArchiveResult ReadEntries(zip_t* Z, const std::vector<TPlanned>& Plan, const TArchiveLimits& Limits, int DirFd) {
  TArchiveResult Result;
  QStringList Created;
  QStringList CreatedFolders;
  std::unique_ptr<char[]> Buffer(new char[BufferSize]);
  auto RemoveCreated = [&] {
    for (const QString& Name : Created) ::unlinkat(DirFd, Name.toLatin1().constData(), 0);
    for (qsizetype I = CreatedFolders.size() - 1; I >= 0; --I)
      ::unlinkat(DirFd, CreatedFolders[I].toLatin1().constData(), AT_REMOVEDIR);
  };

  for (const TPlanned& Entry : Plan) {
    const QByteArray Native = Entry.Name.toLatin1();
    int Fd = -1;
    if (DirFd >= 0) {
      const int Parent = EntryFolder(DirFd, Entry.Name, CreatedFolders);
      Fd = Parent < 0 ? -1
                      : ::openat(Parent, LeafName(Entry.Name).constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
      const int Errno = errno;
      CloseFolder(Parent, DirFd);
      if (Fd < 0) {
        RemoveCreated();
        return Refuse(aeCannotWrite, QStringLiteral("cannot create %1: %2").arg(Entry.Name, ErrnoText(Errno)),
                      Entry.Name);
      }
      Created.append(Entry.Name);
    }

    bool Damaged = false;
    zip_file_t* F = zip_fopen_index(Z, Entry.Index, 0);
    uint64_t Actual = 0;
    if (!F) {
      Damaged = true;
    } else {
      for (;;) {
        const zip_int64_t N = zip_fread(F, Buffer.get(), BufferSize);
        if (N < 0) {
          Damaged = true;
          break;
        }
        if (N == 0) break;
        Actual += uint64_t(N);
        if (Actual > Entry.Size) {
          // More data than declared: a crafted stream, never a damaged one. Refuse the whole archive.
          zip_fclose(F);
          if (Fd >= 0) ::close(Fd);
          RemoveCreated();
          return Refuse(aeSizeMismatch, QStringLiteral("entry data longer than declared"), Entry.Name);
        }
        const char* P = Buffer.get();
        size_t Left = size_t(N);
        while (Fd >= 0 && Left > 0) {
          const ssize_t W = ::write(Fd, P, Left);
          if (W <= 0) {
            if (W < 0 && errno == EINTR) continue;
            const int Errno = W < 0 ? errno : ENOSPC;
            zip_fclose(F);
            ::close(Fd);
            RemoveCreated();
            return Refuse(aeCannotWrite, QStringLiteral("cannot write %1: %2").arg(Entry.Name, ErrnoText(Errno)),
                          Entry.Name);
          }
          P += W;
          Left -= size_t(W);
        }
      }
      if (zip_fclose(F) != 0) Damaged = true;
      if (Actual != Entry.Size) Damaged = true;
    }
    if (Fd >= 0 && ::close(Fd) != 0) {
      const int Errno = errno;
      RemoveCreated();
      return Refuse(aeCannotWrite, QStringLiteral("cannot write %1: %2").arg(Entry.Name, ErrnoText(Errno)), Entry.Name);
    }
    if (Damaged) {
      if (Entry.Name == Limits.RequiredEntry) {
        RemoveCreated();
        return Refuse(aeDamaged, QStringLiteral("%1 is damaged").arg(Entry.Name), Entry.Name);
      }
      if (DirFd >= 0) {
        ::unlinkat(DirFd, Native.constData(), 0);
        Created.removeLast();
      }
      Result.Damaged.append(Entry.Name);
      continue;
    }
    Result.Names.append(Entry.Name);
  }
  return Result;
}

/// Opens the archive file without blocking on FIFOs and without following it past a size check.
TArchiveResult OpenArchiveFile(const QString& Path, const TArchiveLimits& Limits, TZipPtr& Zip) {
  const QByteArray Native = QFile::encodeName(Path);
  const int Fd = Native.isEmpty() ? -1 : ::open(Native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) return Refuse(aeCannotOpen, QStringLiteral("cannot open the file: %1").arg(ErrnoText(errno)));
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
    ::close(Fd);
    return Refuse(aeNotRegularFile, QStringLiteral("not a regular file"));
  }
  if (St.st_size > Limits.MaxArchiveSize) {
    ::close(Fd);
    return Refuse(aeArchiveTooLarge, QStringLiteral("file of %1 bytes is too large").arg(qint64(St.st_size)));
  }
  if (St.st_size < MinZipSize) {
    ::close(Fd);
    return Refuse(aeNotZip, QStringLiteral("not a ZIP archive"));
  }
  (void)::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  int ZipError = 0;
  zip_t* Z = zip_fdopen(Fd, ZIP_CHECKCONS | ZIP_RDONLY, &ZipError);
  if (!Z) {
    ::close(Fd);
    return RefuseOpen(ZipError);
  }
  Zip.reset(Z);
  return {};
}

uint64_t TotalCapFor(const TArchiveLimits& Limits) { return uint64_t(std::max<int64_t>(Limits.MaxTotalSize, 0)); }

}  // namespace

// ---- names -------------------------------------------------------------------------------------------

bool IsValidArchiveName(const QString& Name) {
  if (Name.isEmpty() || Name.size() > 128) return false;
  for (qsizetype I = 0; I < Name.size(); ++I) {
    const char16_t C = Name[I].unicode();
    const bool AlNum = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9');
    if (I == 0 ? !AlNum : !(AlNum || C == u'.' || C == u'_' || C == u'-')) return false;
  }
  // Device names of other systems ("CON", "nul.txt", "COM1.png") make an archive unusable there.
  const QString Stem = Name.section(u'.', 0, 0).toUpper();
  static const QStringList Devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
  if (Devices.contains(Stem)) return false;
  if (Stem.size() == 4 && (Stem.startsWith(QLatin1String("COM")) || Stem.startsWith(QLatin1String("LPT"))) &&
      Stem[3].isDigit())
    return false;
  return true;
}

bool IsValidArchivePath(const QString& Name) {
  if (Name.isEmpty() || Name.size() > MaxArchivePathLength) return false;
  const QStringList Parts = Name.split(u'/');
  if (Parts.size() > MaxArchiveNameDepth) return false;
  return std::all_of(Parts.begin(), Parts.end(), [](const QString& Part) { return IsValidArchiveName(Part); });
}

// ---- reading -----------------------------------------------------------------------------------------

TArchiveResult VerifyArchive(const QString& Path, const TArchiveLimits& Limits) {
  TZipPtr Zip;
  if (TArchiveResult R = OpenArchiveFile(Path, Limits, Zip); !R.Ok()) return R;
  std::vector<TPlanned> Plan;
  if (TArchiveResult R = CheckEntries(Zip.get(), Limits, TotalCapFor(Limits), Plan); !R.Ok()) return R;
  return ReadEntries(Zip.get(), Plan, Limits, -1);
}

TArchiveResult VerifyArchiveData(const void* Data, size_t Size, const TArchiveLimits& Limits) {
  if (int64_t(Size) > Limits.MaxArchiveSize) return Refuse(aeArchiveTooLarge, QStringLiteral("file is too large"));
  if (int64_t(Size) < MinZipSize) return Refuse(aeNotZip, QStringLiteral("not a ZIP archive"));
  zip_error_t Error;
  zip_error_init(&Error);
  zip_source_t* Source = zip_source_buffer_create(Data, Size, 0, &Error);
  if (!Source) {
    zip_error_fini(&Error);
    return Refuse(aeCannotOpen, QStringLiteral("cannot read the archive"));
  }
  TZipPtr Zip(zip_open_from_source(Source, ZIP_CHECKCONS | ZIP_RDONLY, &Error));
  if (!Zip) {
    const int Code = zip_error_code_zip(&Error);
    zip_source_free(Source);
    zip_error_fini(&Error);
    return RefuseOpen(Code);
  }
  zip_error_fini(&Error);
  std::vector<TPlanned> Plan;
  if (TArchiveResult R = CheckEntries(Zip.get(), Limits, TotalCapFor(Limits), Plan); !R.Ok()) return R;
  return ReadEntries(Zip.get(), Plan, Limits, -1);
}

TArchiveResult ExtractArchive(const QString& Path, const QString& Folder, const TArchiveLimits& Limits) {
  const QByteArray NativeFolder = QFile::encodeName(Folder);
  const int DirFd =
      NativeFolder.isEmpty() ? -1 : ::open(NativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (DirFd < 0) return Refuse(aeCannotWrite, QStringLiteral("cannot use the folder: %1").arg(ErrnoText(errno)));
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } CloseDir{DirFd};

  uint64_t Cap = TotalCapFor(Limits);
  struct statvfs Vfs {};
  if (::fstatvfs(DirFd, &Vfs) == 0) {
    const long double Free = (long double)Vfs.f_bavail * (long double)Vfs.f_frsize - Limits.FreeSpaceReserve;
    Cap = Free <= 0 ? 0 : std::min<uint64_t>(Cap, Free > 1.8e19L ? UINT64_MAX : uint64_t(Free));
  }

  TZipPtr Zip;
  if (TArchiveResult R = OpenArchiveFile(Path, Limits, Zip); !R.Ok()) return R;
  std::vector<TPlanned> Plan;
  if (TArchiveResult R = CheckEntries(Zip.get(), Limits, Cap, Plan); !R.Ok()) return R;
  return ReadEntries(Zip.get(), Plan, Limits, DirFd);
}

// ---- writing -----------------------------------------------------------------------------------------

/// True when this process may read the file (a photo made unreadable counts as missing: it would fail the
/// whole archive when libzip opens it at the end).
static bool Readable(const QByteArray& Native) {
  const int Fd = ::open(Native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (Fd < 0) return false;
  ::close(Fd);
  return true;
}

namespace {

/// Whether the file at Path can go into an archive now: a readable regular file within the caps.
bool Packable(const QString& Path, const QString& Name, const TArchiveLimits& Limits, bool* TooLarge = nullptr) {
  struct stat St {};
  const QByteArray Native = QFile::encodeName(Path);
  if (Native.isEmpty() || ::stat(Native.constData(), &St) != 0 || !S_ISREG(St.st_mode) || !Readable(Native))
    return false;
  const bool Over = St.st_size > Limits.MaxEntrySize || (IsTagFileName(Name) && St.st_size > Limits.MaxTagFileSize);
  if (TooLarge) *TooLarge = Over;
  return !Over;
}

/// Builds the archive of Ordered at Built (libzip reads every source file at zip_close).
TArchiveResult BuildArchive(const QString& Built, const std::vector<const TArchiveEntry*>& Ordered) {
  TArchiveResult Result;
  int ZipError = 0;
  TZipPtr Zip(zip_open(QFile::encodeName(Built).constData(), ZIP_CREATE | ZIP_TRUNCATE, &ZipError));
  if (!Zip) return Refuse(aeCannotWrite, QStringLiteral("cannot create the archive"));
  for (const TArchiveEntry* Entry : Ordered) {
    const TArchiveEntry& E = *Entry;
    zip_source_t* Source = zip_source_file(Zip.get(), QFile::encodeName(E.Path).constData(), 0, -1);
    if (!Source) return Refuse(aeCannotWrite, QStringLiteral("cannot read %1").arg(E.Path), E.Name);
    const zip_int64_t Index = zip_file_add(Zip.get(), E.Name.toLatin1().constData(), Source, ZIP_FL_ENC_UTF_8);
    if (Index < 0) {
      zip_source_free(Source);
      return Refuse(aeCannotWrite, QString::fromUtf8(zip_strerror(Zip.get())), E.Name);
    }
    // Tag files compress well; images are compressed already and go in as they are.
    const zip_int32_t Method = IsTagFileName(E.Name) ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    if (zip_set_file_compression(Zip.get(), zip_uint64_t(Index), Method, 0) != 0 ||
        zip_file_set_external_attributes(Zip.get(), zip_uint64_t(Index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t(S_IFREG | 0644) << 16) != 0)
      return Refuse(aeCannotWrite, QString::fromUtf8(zip_strerror(Zip.get())), E.Name);
    Result.Names.append(E.Name);
  }
  if (zip_close(Zip.get()) != 0)
    return Refuse(aeCannotWrite, QStringLiteral("cannot write the archive: %1").arg(zip_strerror(Zip.get())));
  (void)Zip.release();  // zip_close freed it
  return Result;
}

}  // namespace

TArchiveResult WriteArchive(const QString& Target, const std::vector<TArchiveEntry>& Entries,
                            const TArchiveLimits& Limits) {
  TArchiveResult Result;
  auto LeaveOut = [&](const TArchiveEntry& E) {
    Result.Missing.append(E.Name);
    Result.MissingPaths.append(E.Path);
  };
  // Required entry first, the rest in the caller's order. Names are checked like the reader checks them,
  // so that we never write an archive we would refuse to open; a file that cannot go in is left out and
  // listed, never a reason to lose the whole save.
  std::vector<const TArchiveEntry*> Rest;
  const TArchiveEntry* Required = nullptr;
  QHash<QString, QString> Taken;  // lower-case name → source path
  for (const TArchiveEntry& E : Entries) {
    const bool IsRequired = E.Name == Limits.RequiredEntry;
    bool TooLarge = false;
    if (!IsValidArchivePath(E.Name)) {
      if (IsRequired) return Refuse(aeBadInput, QStringLiteral("unusable entry name"), E.Name);
      LeaveOut(E);
      continue;
    }
    if (const auto It = Taken.constFind(E.Name.toLower()); It != Taken.constEnd()) {
      // The same file under the same name is packed once; another file may not take the name.
      if (*It != E.Path) {
        if (IsRequired) return Refuse(aeBadInput, QStringLiteral("duplicate entry name"), E.Name);
        LeaveOut(E);
      }
      continue;
    }
    if (!Packable(E.Path, E.Name, Limits, &TooLarge)) {
      if (IsRequired) {
        if (TooLarge) return Refuse(aeEntryTooLarge, QStringLiteral("%1 is too large").arg(E.Name), E.Name);
        return Refuse(aeMissingRequired, QStringLiteral("%1 is missing").arg(E.Name), E.Name);
      }
      LeaveOut(E);
      continue;
    }
    Taken.insert(E.Name.toLower(), E.Path);
    if (IsRequired)
      Required = &E;
    else
      Rest.push_back(&E);
  }
  if (!Limits.RequiredEntry.isEmpty() && !Required)
    return Refuse(aeMissingRequired, QStringLiteral("%1 is missing").arg(Limits.RequiredEntry));
  std::vector<const TArchiveEntry*> Ordered;
  if (Required) Ordered.push_back(Required);
  for (const TArchiveEntry* E : Rest) Ordered.push_back(E);
  if (int64_t(Ordered.size()) > Limits.MaxEntries) return Refuse(aeTooManyEntries, QStringLiteral("too many entries"));
  // Files other than tag trees are stored as they are, so their sizes alone are a floor of the
  // archive's: a project that cannot fit is refused before gigabytes are written only to be thrown away.
  int64_t Floor = 0;
  for (const TArchiveEntry* E : Ordered)
    if (!IsTagFileName(E->Name)) Floor += QFileInfo(E->Path).size();
  if (Floor > Limits.MaxArchiveSize)
    return Refuse(aeArchiveTooLarge, QStringLiteral("the project would be larger than %1 bytes").arg(Limits.MaxArchiveSize));

  // The archive is built as the transient sibling of the target itself, so that the finished and
  // verified file only needs a rename: the target is untouched until then, and the bytes are written
  // once. (libzip writes its own "<transient>.XXXXXX" and renames it over the transient at close.)
  TAtomicFile Out(Target);
  if (!Out.Open()) return Refuse(aeCannotWrite, Out.ErrorText());
  const QString Built = Out.TransientPath();

  // libzip reads the sources only at the end: a photo deleted or made unreadable meanwhile fails that
  // build. It is then left out like one that was gone from the start, and the archive built again.
  TArchiveResult Packed = BuildArchive(Built, Ordered);
  for (int Attempt = 0; !Packed.Ok() && Attempt < 3; ++Attempt) {
    const auto Before = Ordered.size();
    std::erase_if(Ordered, [&](const TArchiveEntry* E) {
      if (E == Required || Packable(E->Path, E->Name, Limits)) return false;
      LeaveOut(*E);
      return true;
    });
    if (Ordered.size() == Before) break;  // not a vanished source: a real write failure
    Packed = BuildArchive(Built, Ordered);
  }
  if (!Packed.Ok()) return Packed;
  Result.Names = Packed.Names;

  // Verify what was built before it may replace anything.
  if (TArchiveResult Check = VerifyArchive(Built, Limits); !Check.Ok() || !Check.Damaged.isEmpty())
    return Refuse(aeCannotWrite, QStringLiteral("the written archive does not read back: %1").arg(Check.Reason));
  if (!Out.Reopen()) return Refuse(aeCannotWrite, Out.ErrorText());
  if (!Out.Commit()) return Refuse(aeCannotWrite, Out.ErrorText());
  return Result;
}

}  // namespace mozaro
