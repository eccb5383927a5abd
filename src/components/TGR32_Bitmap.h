// The engine's bitmap: pixels plus the image file they came from, its stored name in a
// project, its undo history, and the pixel operations of masks, crops, contours and shadows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "components/ImageFile.h"
#include "history/TGR32_History.h"
#include "raster/TBitmap32.h"
#include "raster/TResampler.h"
#include "raster/TSet.h"

namespace mozaro {

class TSonTag;

enum class TGR32_BitmapFlag : uint8_t {
  bfReplacedToBlank = 0,  ///< the picture stands for the blank image "Image/Blank.png"
};
using TGR32_BitmapFlags = TSet<TGR32_BitmapFlag>;

/// A resampler class by its registered name (the form stored in settings files).
struct TResamplerClass {
  std::string_view Name;
  template <typename T>
  static constexpr TResamplerClass Of() {
    return TResamplerClass{T::StaticClassName};
  }
};
/// A kernel class by its registered name.
struct TKernelClass {
  std::string_view Name;
  template <typename T>
  static constexpr TKernelClass Of() {
    return TKernelClass{T::StaticClassName};
  }
};

/// While one lives (a save), bitmaps that name the same file get one stored name, so a photo that
/// many layers show is packed once; different files never share a name. Scopes nest; the inner
/// one serves.
class TStoredNameScope {
 public:
  TStoredNameScope();
  ~TStoredNameScope();
  TStoredNameScope(const TStoredNameScope&) = delete;
  TStoredNameScope& operator=(const TStoredNameScope&) = delete;

  static TStoredNameScope* Current();
  /// The stored name (without extension) for File stored with Ext: the one given before, else
  /// Proposed when no other file has it, else a new one.
  QString NameFor(const QString& File, const QString& Ext, const QString& Proposed);

 private:
  QHash<QString, QString> FNames;  // file + stored extension → stored name
  QSet<QString> FUsed;
  TStoredNameScope* FOuter;
};

/// The 32-bit bitmap of every picture, mask, texture, frame and rendered result. It
/// remembers the file its pixels came from (Name) and the name that file gets inside a
/// project archive, records name changes in its history, and reads and writes image files.
class TGR32_Bitmap : public TBitmap32, public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_Bitmap";
  /// History value of the file name: HistoryName() + NameValue.
  static constexpr QStringView NameValue = u".Name";
  /// Tag of the file name in the bitmap's sub-tree.
  static constexpr QStringView NameTag = u"Name";
  /// Tag of the name the file had where the user took it from (a file name, no folder), written
  /// beside a generated stored name.
  static constexpr QStringView SourceTag = u"Source";
  /// Placeholder every template photo stands for, relative to the base data folder.
  static constexpr QStringView BlankImageName = u"Image/Blank.png";

  /// A plain bitmap without history: draft resampler, transparent edges, box kernel,
  /// blended and merged when drawn.
  TGR32_Bitmap();
  /// As above, recording its name changes in History (not owned; may be null).
  explicit TGR32_Bitmap(TGR32_History* History);
  ~TGR32_Bitmap() override;

  /// Pixels and drawing state; from another TGR32_Bitmap also its name and remembered
  /// resampling settings, as one history change. Flags, stored extension and the alpha
  /// flags are not copied.
  void Assign(const TBitmap32& Source) override;

  // ---------------------------------------------------------------- properties

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  TGR32_BitmapFlags Flags() const { return FFlags; }
  void SetFlags(TGR32_BitmapFlags Value) { FFlags = Value; }
  const QString& Name() const { return FName; }
  /// The name the user knows the file by: the file name it had where the user took it from, also
  /// for a photo unpacked from a project under a generated name (as far as the project says).
  QString SourceName() const;
  /// Renews the stored name; records and notifies only when Value differs. Loads nothing.
  void SetName(const QString& Value);
  /// Extension forced onto the stored name (".frame", ".mask"); empty: the file's own.
  const QString& StoredExt() const { return FStoredExt; }
  void SetStoredExt(const QString& Value) { FStoredExt = Value; }
  const QString& StoredName() const { return FStoredName; }
  bool HasAlphaChannel() const { return FHasAlphaChannel; }
  bool ExtractAlphaChannel() const { return FExtractAlphaChannel; }
  /// Notifies when the value changes.
  void SetExtractAlphaChannel(bool Value);
  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener); see DoOnRebuild.
  std::function<void(TGR32_Bitmap&)> OnRebuild;
  /// Calls OnRebuild when RebuildEnable is set and a listener is there.
  void DoOnRebuild();

  // ---------------------------------------------------------------- resampling

  std::string_view ResamplerClassName() const { return FResampler; }
  TPixelAccessMode PixelAccess() const { return FPixelAccess; }
  std::string_view KernelClassName() const { return FKernel; }

  /// Settings of a plain bitmap's resampler (nearest and mode 0 without one; box kernel
  /// unless it is a kernel resampler).
  void ApplyResampler(const TBitmap32& Value);
  /// The three remembered settings of another bitmap.
  void ApplyResampler(const TGR32_Bitmap& Value);
  void ApplyResampler(TResamplerClass Resampler);
  void ApplyResampler(TPixelAccessMode Mode);
  void ApplyResampler(TKernelClass Kernel);
  void ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode);
  /// Replaces the resampler when it is not of that class, sets its pixel access mode and,
  /// for a kernel resampler, its kernel when that is not of the given class. A class name
  /// that is not registered changes nothing (the previous setting stays).
  void ApplyResampler(TResamplerClass Resampler, TPixelAccessMode Mode, TKernelClass Kernel);

  // ---------------------------------------------------------------- image files

  /// Reads an image file. Without a target Size (both sides at least 1) the bitmap takes
  /// the picture at its own size (JPEG decoded at reduced size when Scale is given); with
  /// one it becomes Size, or with Prop the picture's size fitted into Size, and receives
  /// the picture stretched through this bitmap's resampler. On failure the bitmap is
  /// empty, the file is reported missing once, and the result is false.
  bool LoadImageEn(const QString& Name, TPoint Scale = {}, TPoint Size = {}, bool Prop = false);
  /// Pixel size of an image file (in displayed orientation) from its header; (0, 0) and a
  /// missing-file report when unreadable.
  TPoint LoadImageEnSize(const QString& Name);
  /// Writes the bitmap in the format of Name's extension, atomically; false for an empty
  /// bitmap or any failure (the old file then stays as it was). Error receives the reason.
  bool SaveImageEn(const QString& Name, const TGR32_ImageEnSaveProp* Prop = nullptr, QString* Error = nullptr);
  /// Saves to Name, then makes it the desktop wallpaper; false when either fails.
  bool SetWallpaper(const QString& Name);

  // ---------------------------------------------------------------- pixel operations

  /// Lowers each pixel's alpha to the mask's grey level (inverted with Inverse); colours
  /// stay. Over the area both bitmaps cover.
  void DrawMask(const TBitmap32& Mask, bool Inverse);
  /// Mixes BackColor into the colours by the mask's grey level; alpha stays.
  void DrawMask(const TBitmap32& Mask, TColor32 BackColor, bool Inverse);
  /// The Crop part (fractions of Image's size) of Image stretched to Image's size or to Size.
  void DrawCrop(const TBitmap32& Image, TFloatRect Crop);
  void DrawCrop(const TBitmap32& Image, TFloatRect Crop, TPoint Size);
  /// A solid Color border; Size holds the four widths in hundredths of the mean side.
  void DrawConture(TColor32 Color, TRect Size);
  /// A soft shadow of Color below the picture: Length in fiftieths of the mean side, Angle
  /// in degrees (0: straight below), Smooth the blur. The bitmap grows to hold it and no
  /// pixel ends fully transparent.
  void DrawShadow(TColor32 Color, float Length, float Angle, float Smooth);

  // ---------------------------------------------------------------- stored names

  /// File to pack into a project: Name, or empty for library files and blank placeholders.
  virtual QString GetOldSavedName() const;
  /// Name inside the project, always a valid archive name when the file is packed: relative to
  /// its data folder (the user's files only when that name is a valid archive name), the blank
  /// image, or a unique generated name with StoredExtension.
  virtual QString GetNewSavedName();
  /// Longest extension of the source file kept on a generated stored name.
  static constexpr int MaxStoredExtLength = 16;
  /// The forced extension; else the file's own when it is 1 to MaxStoredExtLength ASCII letters and
  /// digits; else the one of the image format its content holds; else none.
  QString StoredExtension() const;
  /// Name, or the full path of the blank image with bfReplacedToBlank.
  virtual QString GetNormalizeName() const;
  /// Adds the file to pack and its name in the archive, when there is one.
  virtual void GetUsesFile(QStringList& List);

  // ---------------------------------------------------------------- persistence

  /// Reads "Name" (resolved inside the data folders; anything else counts as missing) and
  /// hands other children to LoadSonTagsUnknown.
  void LoadSonTags(const TSonTag& Parent, const QString& Path = {});
  void SaveSonTags(TSonTag& Parent, const QString& Path = {});

  // ---------------------------------------------------------------- history

  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);
  virtual void ChangeName(const QString& Value);

 private:
  void Failed(const QString& Name);
  bool IsUnresolvedName() const { return !FUnresolvedName.isEmpty() && FName == FUnresolvedName; }

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  QString FName;
  QString FStoredExt;
  QString FStoredName;
  TGR32_BitmapFlags FFlags;
  bool FHasAlphaChannel = false;
  bool FExtractAlphaChannel = false;
  std::string FResampler{TDraftResampler::StaticClassName};
  TPixelAccessMode FPixelAccess = TPixelAccessMode::pamTransparentEdge;
  std::string FKernel{"TBoxKernel"};
  bool FRebuildEnable = true;
  // A name read from a tree that did not resolve inside the data folders: never opened,
  // never packed, written back as it was read.
  QString FUnresolvedName;
  // The user's name of the file read from a project, and the name it was read for: once the
  // bitmap shows another file the name of that file counts.
  QString FSourceName;
  QString FSourceFor;
};

// ---------------------------------------------------------------- missing files

/// Image files that failed to load, each once, in order; shared by the whole program.
QStringList MissingFileList();
/// The same files by the names the user knows them (see TGR32_Bitmap::SourceName), in that order.
QStringList MissingFileSourceNames();
/// Adds Path unless present (SourceName: the user's name of it; empty: Path's file name); then sets
/// MissingFileReport and returns true.
bool AddMissingFile(const QString& Path, const QString& SourceName = {});
void ClearMissingFileList();
/// Set when a path was added; the main window shows the list and clears it.
bool MissingFileReport();
void SetMissingFileReport(bool Value);

}  // namespace mozaro
