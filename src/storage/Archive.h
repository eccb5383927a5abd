// Project and template archives (.cpf/.ctf): ZIP files written atomically and unpacked only after every check.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mozaro {

/// One file to pack: where it is on disk and the name it is stored under ("Project.son",
/// "20240102030405006.jpg", or a user data-folder file's relative name "Clipart/Mine/mine.jpg").
struct TArchiveEntry {
  QString Path;
  QString Name;
};

/// Why an archive was refused. Ordinals are stable (they may be logged or shown as a reason code).
enum class TArchiveError : uint8_t {
  aeNone = 0,
  aeCannotOpen = 1,       ///< missing or unreadable file
  aeNotRegularFile = 2,   ///< folder, FIFO, device
  aeArchiveTooLarge = 3,  ///< file size over the cap
  aeNotZip = 4,           ///< not a ZIP archive at all
  aeInconsistent = 5,     ///< damaged structure, trailing junk, exact duplicate names
  aeTooManyEntries = 6,
  aeBadName = 7,          ///< absolute, "..", backslash, control characters, device names, a file inside a file …
  aeDuplicateName = 8,    ///< names equal ignoring case
  aeNotRegularEntry = 9,  ///< symbolic link, device, FIFO entries
  aeEncrypted = 10,
  aeUnsupportedMethod = 11,  ///< anything but store and deflate
  aeEntryTooLarge = 12,
  aeTotalTooLarge = 13,
  aeSizeMismatch = 14,     ///< declared sizes that cannot be true, or data longer than declared
  aeMissingRequired = 15,  ///< no "Project.son", or it is empty
  aeDamaged = 16,          ///< CRC error or short data in the required entry
  aeCannotWrite = 17,      ///< writing the output failed (disk full, permissions …)
  aeBadInput = 18,         ///< the entries handed to the writer are unusable
};

/// Decided limits of what the program reads and writes.
struct TArchiveLimits {
  int64_t MaxArchiveSize = int64_t(2) << 30;
  int64_t MaxEntries = 10000;
  int64_t MaxEntrySize = int64_t(512) << 20;
  int64_t MaxTagFileSize = int64_t(64) << 20;  ///< entries named "*.son"
  int64_t MaxTotalSize = int64_t(4) << 30;
  /// Extraction also keeps this much free space in the target folder's file system.
  int64_t FreeSpaceReserve = int64_t(1) << 30;
  /// Entry that must be present and intact; damage elsewhere only marks that entry as missing.
  QString RequiredEntry = QStringLiteral("Project.son");
};

/// Outcome of writing, checking or unpacking an archive.
struct TArchiveResult {
  TArchiveError Error = TArchiveError::aeNone;
  QString Reason;       ///< short English reason for logs and the message box's detail line
  QString Entry;        ///< offending entry name, when there is one
  QStringList Names;    ///< entries written (writer: stored names; reader: extracted names), in archive order
  QStringList Damaged;  ///< reader: entries left out because their data is damaged (they count as missing files)
  QStringList Missing;  ///< writer: stored names of the entries left out (source gone, unreadable, too large, unusable name)
  QStringList MissingPaths;  ///< writer: the source paths of those entries, in the same order
  bool Ok() const { return Error == TArchiveError::aeNone; }
};

/// True for one name segment the program stores and accepts: letters, digits, ".", "_" and "-", starting
/// with a letter or digit, at most 128 characters, and no device name of other systems.
bool IsValidArchiveName(const QString& Name);

/// Most folders a stored name may nest and longest stored name in all.
inline constexpr int MaxArchiveNameDepth = 16;
inline constexpr int MaxArchivePathLength = 255;
/// True for every name an entry may have: one or more valid segments joined by "/" (no empty segment,
/// so no leading "/", "//" or trailing "/"), at most MaxArchiveNameDepth of them and
/// MaxArchivePathLength characters in all. "." and ".." can never be segments.
bool IsValidArchivePath(const QString& Name);

/// Packs Entries into Target: the required entry first (deflated, as every "*.son" entry), then the others
/// in the given order, image files stored as they are. The archive is built as Target's transient sibling,
/// verified by reading it back completely, and only then renamed over Target (TAtomicFile): on any failure
/// Target is byte-identical to before and no transient file is left. An entry that cannot be packed (source
/// missing, unreadable or over the size cap, a name that is not a valid archive path, a name already taken
/// by another file ignoring case) never fails the write: it is left out and listed in Missing and
/// MissingPaths. The same file under the same name twice is packed once. Only a required entry that cannot
/// be packed fails the write.
TArchiveResult WriteArchive(const QString& Target, const std::vector<TArchiveEntry>& Entries,
                            const TArchiveLimits& Limits = {});

/// Checks the archive at Path completely (names, kinds, methods, sizes, counts, then every entry read to the
/// end so that sizes and CRCs are verified) without writing anything.
TArchiveResult VerifyArchive(const QString& Path, const TArchiveLimits& Limits = {});
/// The same checks over an archive held in memory.
TArchiveResult VerifyArchiveData(const void* Data, size_t Size, const TArchiveLimits& Limits = {});

/// Unpacks the archive at Path into the existing Folder. Every structural check runs before the first file is
/// created; files are created new (never over existing ones, never through links), 0600, under Folder: a
/// nested name ("Clipart/Mine/mine.jpg") gets its folders made (0700, never through links). A refusal removes
/// whatever this call created and leaves the folder as it was.
TArchiveResult ExtractArchive(const QString& Path, const QString& Folder, const TArchiveLimits& Limits = {});

}  // namespace mozaro
