// Vector shapes: a builder's outline placed into a rectangle, filled, with an optional outline band.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "components/TGR32_ShapeBuilder.h"
#include "history/TGR32_History.h"
#include "history/TPropertyTable.h"
#include "raster/Geometry.h"
#include "raster/TColor32.h"
#include "raster/TPolygon32.h"

namespace mozaro {

class TBitmap32;
class TGR32_Bitmap;
class TGR32_Gradient;
class TSonTag;

/// How the figure is filled. Files store the ordinal; an unknown one fills like sfmSolid.
enum class TGR32_ShapeFillMode : int32_t { sfmSolid = 0, sfmGradient = 1, sfmTexture = 2 };
/// The kind of outline band. Files store the ordinal; an unknown one draws no band.
enum class TGR32_ShapeContureType : int32_t { sctSolid = 0, sctDouble = 1, sctDashed = 2 };

/// A filled vector figure with an optional outline band. Its outline comes from an exchangeable
/// builder (a free polygon or a parametric figure); Build places it into a target rectangle
/// (stretched, mirrored when the rectangle is reversed, turned by CoreAngle) and derives the
/// band; Draw paints both. Build must run after every change and before Draw.
///
/// Builders. The shape owns every builder it was given. The current one is Builder(); one that
/// was replaced stays with the shape, parked, as long as a history entry can bring it back, and
/// is freed as soon as none can: at once without a history (or with a disabled one), when a
/// grouped change replaces it again, and when the last entry naming it is freed, whichever way
/// the entry goes (fallen off the old end, discarded after undo, cleared). So neither an applied
/// nor an undone entry leaks its builder or frees the one in use.
class TGR32_Shape : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_Shape";
  /// Root tag of shape files.
  static constexpr QStringView FileRoot = u"TGR32_Shape";
  // History values: HistoryName() + one of these. The builder is recorded by the shape's number
  // for it (0: none).
  static constexpr QStringView BuilderValue = u".Builder";
  static constexpr QStringView CoreAngleValue = u".CoreAngle";
  static constexpr QStringView FillModeValue = u".FillMode";
  static constexpr QStringView FillSolidValue = u".FillSolid";
  static constexpr QStringView ContureEnableValue = u".ContureEnable";
  static constexpr QStringView ContureTypeValue = u".ContureType";
  static constexpr QStringView ContureLengthValue = u".ContureLength";
  static constexpr QStringView ContureColorValue = u".ContureColor";
  // Tags of the shape's sub-tree.
  static constexpr QStringView BuilderTag = u"Builder";
  static constexpr QStringView CoreAngleTag = u"CoreAngle";
  static constexpr QStringView FillModeTag = u"FillMode";
  static constexpr QStringView FillSolidTag = u"FillSolid";
  static constexpr QStringView FillGradientTag = u"FillGradient";
  static constexpr QStringView FillTextureTag = u"FillTexture";
  static constexpr QStringView ContureEnableTag = u"ContureEnable";
  static constexpr QStringView ContureTypeTag = u"ContureType";
  static constexpr QStringView ContureLengthTag = u"ContureLength";
  static constexpr QStringView ContureColorTag = u"ContureColor";

  static constexpr TColor32 DefaultFillSolid = 0xFF838BBA;
  static constexpr TColor32 DefaultContureColor = 0xFF1A1A1A;
  static constexpr float DefaultContureLength = 0.3f;
  static constexpr float DefaultFillTextureScale = 30;

  /// The shape's single-valued properties in tag order, with their defaults (the builder, the
  /// gradient and the texture are kept by hand: FillSolid is followed by the fills' sub-trees).
  static constexpr auto PropertyTable() {
    using S = TGR32_Shape;
    return std::tuple{
        Property(CoreAngleValue, CoreAngleTag, &S::FCoreAngle, 0.0f, &S::ChangeCoreAngle),
        Property(FillModeValue, FillModeTag, &S::FFillMode, TGR32_ShapeFillMode::sfmSolid, &S::ChangeFillMode,
                 Offered(0, 2)),
        Property(FillSolidValue, FillSolidTag, &S::FFillSolid, DefaultFillSolid, &S::ChangeFillSolid),
        Property(ContureEnableValue, ContureEnableTag, &S::FContureEnable, true, &S::ChangeContureEnable),
        Property(ContureTypeValue, ContureTypeTag, &S::FContureType, TGR32_ShapeContureType::sctSolid,
                 &S::ChangeContureType, Offered(0, 2)),
        Property(ContureLengthValue, ContureLengthTag, &S::FContureLength, DefaultContureLength,
                 &S::ChangeContureLength),
        Property(ContureColorValue, ContureColorTag, &S::FContureColor, DefaultContureColor, &S::ChangeContureColor)};
  }
  /// Rows written before the fills' sub-trees; the rest follow them.
  static constexpr std::size_t RowsBeforeFills = 3;

  /// No builder, an empty polygon. History: not owned, may be null.
  explicit TGR32_Shape(TGR32_History* History = nullptr);
  ~TGR32_Shape() override;
  TGR32_Shape(const TGR32_Shape&) = delete;
  TGR32_Shape& operator=(const TGR32_Shape&) = delete;

  /// As one history change: a new builder of the source builder's class, set as Builder and
  /// assigned from it (without a source builder: no builder and the source's polygon), then the
  /// other properties through their setters and the gradient and texture by their Assign.
  void Assign(const TGR32_Shape& Source);
  /// Empties the polygon.
  void Clear();

  // ---------------------------------------------------------------- rendering

  /// Lets the builder build, places the first contour of Polygon() into Rect (Drawed()) and
  /// derives the outline band (Conture()) of width ContureLength · (|width| + 2·|height|) / 100.
  void Build(TFloatRect Rect);
  /// Fills the placed outline (even-odd) with the fill pattern tiled from Buffer's origin, then
  /// the band with ContureColor. Rect is the one given to Build.
  void Draw(TBitmap32& Buffer, TFloatRect Rect);

  // ---------------------------------------------------------------- properties

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }
  /// The builder's outline in builder coordinates (the free polygon's data).
  TPolygon32& Polygon() { return FPolygon; }
  const TPolygon32& Polygon() const { return FPolygon; }
  /// The outline placed by the last Build.
  const TPolygon32& Drawed() const { return FDrawed; }
  /// The outline band of the last Build (no contours without ContureEnable).
  const TPolygon32& Conture() const { return FConture; }
  /// Records its changes in the shape's history.
  TGR32_Gradient& FillGradient() const { return *FFillGradient; }
  /// Records its name in the shape's history. Draw reads the named file into a bitmap of its own
  /// each time (pixels held here without a name are drawn as they are).
  TGR32_Bitmap& FillTexture() const { return *FFillTexture; }

  /// The current builder, owned by the shape; null for none.
  TGR32_ShapeBuilder* Builder() const { return FBuilder; }
  /// Makes Value (made for this shape; null for none) the builder. Throws EGR32_QvoException for
  /// a builder made for another shape.
  void SetBuilder(std::unique_ptr<TGR32_ShapeBuilder> Value);
  /// A new builder of class T set as the builder; returns it.
  template <typename T>
  T& CreateBuilder() {
    auto B = std::make_unique<T>(*this);
    T& Result = *B;
    SetBuilder(std::move(B));
    return Result;
  }
  /// Builders the shape holds, the current one included (for tests of their life time).
  int BuilderCount() const { return int(FBuilders.size()); }

  /// Degrees; positive turns anticlockwise on screen.
  float CoreAngle() const { return FCoreAngle; }
  void SetCoreAngle(float Value);
  TGR32_ShapeFillMode FillMode() const { return FFillMode; }
  void SetFillMode(TGR32_ShapeFillMode Value);
  TColor32 FillSolid() const { return FFillSolid; }
  void SetFillSolid(TColor32 Value);
  /// Texture tile size in percent of the figure's smaller side. Not saved, not recorded.
  float FillTextureScale() const { return FFillTextureScale; }
  void SetFillTextureScale(float Value) { FFillTextureScale = Value; }
  bool ContureEnable() const { return FContureEnable; }
  void SetContureEnable(bool Value);
  TGR32_ShapeContureType ContureType() const { return FContureType; }
  void SetContureType(TGR32_ShapeContureType Value);
  /// Band width in hundredths of (width + 2 · height) of the target.
  float ContureLength() const { return FContureLength; }
  void SetContureLength(float Value);
  TColor32 ContureColor() const { return FContureColor; }
  void SetContureColor(TColor32 Value);

  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener); also raised by changes of the builder, the
  /// gradient and the texture's name.
  std::function<void(TGR32_Shape&)> OnRebuild;
  void DoOnRebuild();

  // ---------------------------------------------------------------- persistence

  /// Reads a shape file (root "TGR32_Shape") and applies it as one history change. False, with
  /// the shape unchanged, when the file is unreadable, has another root or a malformed value.
  [[nodiscard]] bool LoadSon(const QString& FileName);
  /// Writes the shape as a file with root "TGR32_Shape", atomically. False on failure.
  [[nodiscard]] bool SaveSon(const QString& FileName) const;
  /// Applies the children of Parent in any order. A "Builder" child naming a registered class
  /// gets a new builder of that class, which loads its tags; other names are ignored. Throws
  /// EConvertError on a malformed value.
  void LoadSonTags(const TSonTag& Parent);
  /// A shape without builder whose polygon holds points saves them as a free polygon, so that
  /// saving never loses the figure it draws.
  void SaveSonTags(TSonTag& Parent) const;
  /// The texture's file, when it has one to pack.
  void GetUsesFile(QStringList& List) const;

  // ---------------------------------------------------------------- history

  /// Undo and redo put the recorded builder back and write the other values straight into the
  /// fields; a note being freed frees the builders no entry can bring back any more.
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

  /// What every Change operation of a table row does: records the change (when a history is
  /// attached), stores the value and notifies.
  template <typename V>
  void ChangeProperty(const TProperty<TGR32_Shape, V>& Row, V Value);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent) const;
  virtual void ChangeBuilder(std::unique_ptr<TGR32_ShapeBuilder> Value);
  virtual void ChangeCoreAngle(float Value);
  virtual void ChangeFillMode(TGR32_ShapeFillMode Value);
  virtual void ChangeFillSolid(TColor32 Value);
  virtual void ChangeContureEnable(bool Value);
  virtual void ChangeContureType(TGR32_ShapeContureType Value);
  virtual void ChangeContureLength(float Value);
  virtual void ChangeContureColor(TColor32 Value);

 private:
  void Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue);
  /// Makes Value current without recording: keeps the polygon of an outgoing free polygon (or of
  /// "no builder") and restores the one kept for the incoming.
  void SwitchBuilder(TGR32_ShapeBuilder* Value);
  TGR32_ShapeBuilder* FindBuilder(int64_t Id) const;
  /// Frees the parked builders that no history entry names, ignoring Dropping.
  void CollectBuilders(const TGR32_HistoryNote* Dropping);
  void BuildConture(float C);
  void FillPattern(TBitmap32& Pattern, const TBitmap32& Buffer, TFloatRect Rect);

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  TPolygon32 FDrawed;
  TPolygon32 FPolygon;
  TPolygon32 FConture;
  std::vector<std::unique_ptr<TGR32_ShapeBuilder>> FBuilders;  // current and parked
  TGR32_ShapeBuilder* FBuilder = nullptr;                      // current, one of FBuilders
  int64_t FBuilderSerial = 0;
  TArrayOfArrayOfFixedPoint FKeptWithoutBuilder;  // the polygon kept while a builder replaced "none"
  bool FHasKeptWithoutBuilder = false;
  // Defaults of the table's fields: PropertyTable.
  float FCoreAngle;
  TGR32_ShapeFillMode FFillMode;
  TColor32 FFillSolid;
  std::unique_ptr<TGR32_Gradient> FFillGradient;
  std::unique_ptr<TGR32_Bitmap> FFillTexture;
  float FFillTextureScale = DefaultFillTextureScale;
  bool FContureEnable;
  TGR32_ShapeContureType FContureType;
  float FContureLength;
  TColor32 FContureColor;
  bool FRebuildEnable = true;
};

/// The tile size of a texture of TextureSize drawn into a figure of W × H pixels at Scale
/// percent: for W ≥ H the tile height is round(Scale · H / 100), otherwise the width
/// round(Scale · W / 100); the other side is the first times texture height / width (in both
/// cases). Each side at least 1.
TPoint ShapeTextureTileSize(TPoint TextureSize, float W, float H, float Scale);

}  // namespace mozaro
