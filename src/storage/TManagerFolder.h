// The data-folder manager: base, user ("advance") and temporary data folders, and the path routines over them.
#pragma once

#include "raster/TSet.h"

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace mozaro {

/// Members of TManagerFolderFlag; ordinals are the bit numbers of the stored set values (bit = 1 << ordinal).
enum class TManagerFolderFlagBit : uint8_t {
  mffBase = 0,        ///< the base folders (1)
  mffAdvance = 1,     ///< the advance (user) folders (2)
  mffTemp = 2,        ///< the temporary folders (4)
  mffRootFolder = 3,  ///< the root candidate itself counts as a result (8)
  mffSubFolder = 4,   ///< the sub-folders of a candidate count as results (16)
  mffRecursive = 5,   ///< sub-folders at every depth (32)
  mffOverride = 6,    ///< take a candidate without checking that it exists (64)
};
using TManagerFolderFlag = TSet<TManagerFolderFlagBit>;

inline constexpr TManagerFolderFlagBit mffBase = TManagerFolderFlagBit::mffBase;
inline constexpr TManagerFolderFlagBit mffAdvance = TManagerFolderFlagBit::mffAdvance;
inline constexpr TManagerFolderFlagBit mffTemp = TManagerFolderFlagBit::mffTemp;
inline constexpr TManagerFolderFlagBit mffRootFolder = TManagerFolderFlagBit::mffRootFolder;
inline constexpr TManagerFolderFlagBit mffSubFolder = TManagerFolderFlagBit::mffSubFolder;
inline constexpr TManagerFolderFlagBit mffRecursive = TManagerFolderFlagBit::mffRecursive;
inline constexpr TManagerFolderFlagBit mffOverride = TManagerFolderFlagBit::mffOverride;

constexpr TManagerFolderFlag operator|(TManagerFolderFlagBit A, TManagerFolderFlagBit B) { return {A, B}; }
constexpr TManagerFolderFlag operator|(TManagerFolderFlag A, TManagerFolderFlagBit B) { return A.Include(B); }

// ---- path routines -----------------------------------------------------------------------------------

/// The path with every "\" turned into "/": names written with backslashes on other systems read as ours.
QString PathNormalize(const QString& Path);
/// PathNormalize, then "/" appended unless already there; an empty path stays empty.
QString FolderNormalize(const QString& Path);
/// A standard folder (created if missing) as a folder path; the user's data folder when it cannot be had, and
/// the home folder when not even that can.
QString SpecialFolderPath(QStandardPaths::StandardLocation Location);
/// The system's temporary folder, links resolved, as a folder path.
QString TempFolderPath();
/// The folder part of a normalised path, with its trailing "/" ("" for a bare name).
QString PathFolder(const QString& Path);

/// Holds the lists of data folders and turns names relative to a data folder into full paths and back.
/// Wherever several kinds are flagged they are visited temporary, advance, base, and each list in its order, so
/// a file unpacked from the open project wins over the user's copy, and that over the shipped one. A folder
/// matches a path when the path starts with the folder's exact text.
class TManagerFolder {
 public:
  /// Folder lists; entries are folder paths (FolderNormalize is applied wherever they are used).
  QStringList& BaseFolder() { return FBase; }
  QStringList& AdvanceFolder() { return FAdvance; }
  QStringList& TempFolder() { return FTemp; }
  const QStringList& BaseFolder() const { return FBase; }
  const QStringList& AdvanceFolder() const { return FAdvance; }
  const QStringList& TempFolder() const { return FTemp; }

  /// Whether Path lies in a folder of a flagged kind.
  bool CheckPath(const QString& Path, TManagerFolderFlag Flag) const;
  /// Full path of a relative name: the first candidate folder holding the file (or, with mffOverride, the
  /// first candidate). A name found nowhere comes back unchanged.
  QString PathCollapse(const QString& Path, TManagerFolderFlag Flag) const;
  /// PathCollapse for names read from a file: absolute names and names leaving their folder with ".." give an
  /// empty result, and so does a result that is not a regular file inside a flagged root once links are
  /// resolved. Empty means "missing": such a name is never opened and never packed.
  QString PathCollapseConfined(const QString& Path, TManagerFolderFlag Flag) const;
  /// The name relative to its data folder; a path in no flagged folder comes back normalised.
  QString PathExpand(const QString& Path, TManagerFolderFlag Flag) const;
  /// Fills List with the existing (or, with mffOverride, the possible) folders Path names under each root,
  /// and with their sub-folders when asked.
  void EnumPath(QStringList& List, const QString& Path, TManagerFolderFlag Flag) const;
  /// Replaces List's entries by their relative forms, without duplicates (ignoring case), sorted.
  void EnumExpand(QStringList& List, TManagerFolderFlag Flag) const;
  /// Full path of the first file of that name found below the flagged roots; empty when none.
  QString FindFile(const QString& FileName, TManagerFolderFlag Flag) const;
  /// Copies the default file FileName (resolved over FlagSrc) into each FlagDst root that lacks it. An empty
  /// target counts as missing; an existing one is never overwritten; a failed copy leaves no target behind.
  void Synchronization(const QString& FileName, TManagerFolderFlag FlagSrc, TManagerFolderFlag FlagDst) const;

  /// Start-up configuration: one base folder (DefaultBaseFolder) and one advance folder (DefaultAdvanceFolder).
  void SetupDefaultFolders();
  /// The installed "data/" folder next to the executable, else <prefix>/share/mozaro/data/ above its folder.
  static QString DefaultBaseFolder();
  /// The user's data folder: <generic data location>/Tessaly/Mozaro/.
  static QString DefaultAdvanceFolder();

 private:
  void AddSubFolders(QStringList& List, const QString& Folder, bool Recursive) const;

  QStringList FBase;
  QStringList FAdvance;
  QStringList FTemp;
};

/// The program-wide instance, made on first use.
TManagerFolder& ManagerFolder();

}  // namespace mozaro
