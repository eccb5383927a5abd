// Styled text blocks drawn from glyph outlines: measuring, fitting, layout, contour and fills.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "components/GlyphOutline.h"
#include "components/TGR32_Bitmap.h"
#include "components/TGR32_Gradient.h"
#include "history/TGR32_History.h"
#include "history/TPropertyTable.h"
#include "raster/Geometry.h"
#include "raster/TColor32.h"

namespace mozaro {

class TSonTag;

/// Horizontal alignment of each line; files store the ordinal.
enum class TGR32_TextHAlign : int32_t { tahLeft = 0, tahCenter = 1, tahRight = 2 };
/// Vertical alignment of the block; files store the ordinal.
enum class TGR32_TextVAlign : int32_t { tavTop = 0, tavCenter = 1, tavBottom = 2 };
/// Fill of the glyphs; files store the ordinal. Other ordinals read from a file stay as they
/// are and draw nothing.
enum class TGR32_TextFillMode : int32_t { tfmSolid = 0, tfmGradient = 1, tfmTexture = 2 };

/// Bounds of one measured line in pixels, relative to its pen position on the baseline: Top is
/// negative above the baseline.
struct TGR32_TextLineBounds {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  float Width() const { return Right - Left; }
};

/// A styled, possibly multi-line text block drawn as glyph outlines. It measures and lays out
/// its lines, fits itself to a rectangle, turns, mirrors, skews and scales, strokes a contour
/// around the glyphs and fills them with a colour, a gradient or a texture. Every setter records
/// its change in the history (when one is attached) and notifies OnRebuild.
///
/// Geometry: FontHeight is the em height in pixels (the font's pixel size); a line's box runs
/// from the font's ascent above the baseline to its descent below it, over the line's advance,
/// widened to any ink that sticks out. FontScale multiplies x and y; FontSkew shears x by
/// SkewX × the height above the baseline (positive leans right) and y by SkewY × the distance
/// along the line (positive rises). CoreAngle turns the block anticlockwise on screen.
class TGR32_Text : public THistoryTarget {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_Text";
  /// Defaults of new texts; the engine may change them at start.
  static QString DefaultFontName();
  static void SetDefaultFontName(const QString& Value);
  static float DefaultFontHeight();
  static void SetDefaultFontHeight(float Value);
  /// Smallest font height the fitting routines leave (the width fitting stops there).
  static constexpr float MinFontHeight = 1;
  /// Characters laid out as glyphs at most, and lines in the line list at most; the text itself is
  /// kept whole. A page of dense text holds a few thousand characters in a few dozen lines; fitting
  /// a block to its rectangle lays it out several times, so these bound every text render.
  static constexpr qsizetype MaxLayoutChars = 1 << 12;
  static constexpr qsizetype MaxLayoutLines = 1 << 10;
  /// Bounds applied when drawing and measuring (stored values stay as read): the contour at most the
  /// font height, the skew at most ten times the height, the glyph scale at most a thousandfold.
  static constexpr float MaxContureLength = 100;
  static constexpr float MaxFontSkew = 10;
  static constexpr float MaxFontScale = 1000;
  /// Stops of a new text's gradient.
  static constexpr TColor32 DefaultGradientFrom = 0xFFFF97CB;
  static constexpr TColor32 DefaultGradientTo = 0xFF400080;

  // History values: HistoryName() + one of these.
  static constexpr QStringView FontNameValue = u".FontName";
  static constexpr QStringView FontHeightValue = u".FontHeight";
  static constexpr QStringView FontStyleValue = u".FontStyle";
  static constexpr QStringView FontScaleXValue = u".FontScale.X";
  static constexpr QStringView FontScaleYValue = u".FontScale.Y";
  static constexpr QStringView FontSkewXValue = u".FontSkew.X";
  static constexpr QStringView FontSkewYValue = u".FontSkew.Y";
  static constexpr QStringView CoreAngleValue = u".CoreAngle";
  static constexpr QStringView CoreLineOffsetValue = u".CoreLineOffset";
  static constexpr QStringView CoreHAlignValue = u".CoreHAlign";
  static constexpr QStringView CoreVAlignValue = u".CoreVAlign";
  static constexpr QStringView FillModeValue = u".FillMode";
  static constexpr QStringView FillSolidValue = u".FillSolid";
  static constexpr QStringView ContureEnableValue = u".ContureEnable";
  static constexpr QStringView ContureLengthValue = u".ContureLength";
  static constexpr QStringView ContureColorValue = u".ContureColor";
  static constexpr QStringView TextValue = u".Text";

  // Tags of the text's sub-tree.
  static constexpr QStringView FontNameTag = u"FontName";
  static constexpr QStringView FontHeightTag = u"FontHeight";
  static constexpr QStringView FontStyleTag = u"FontStyle";
  static constexpr QStringView FontScaleTag = u"FontScale";
  static constexpr QStringView FontSkewTag = u"FontSkew";
  static constexpr QStringView XTag = u"X";
  static constexpr QStringView YTag = u"Y";
  static constexpr QStringView CoreAngleTag = u"CoreAngle";
  static constexpr QStringView CoreLineOffsetTag = u"CoreLineOffset";
  static constexpr QStringView CoreHAlignTag = u"CoreHAlign";
  static constexpr QStringView CoreVAlignTag = u"CoreVAlign";
  static constexpr QStringView FillModeTag = u"FillMode";
  static constexpr QStringView FillSolidTag = u"FillSolid";
  static constexpr QStringView FillGradientTag = u"FillGradient";
  static constexpr QStringView FillTextureTag = u"FillTexture";
  static constexpr QStringView ContureEnableTag = u"ContureEnable";
  static constexpr QStringView ContureLengthTag = u"ContureLength";
  static constexpr QStringView ContureColorTag = u"ContureColor";
  static constexpr QStringView TextTag = u"Text";

  /// The text's single-valued properties in tag order, with their defaults (font style, scale
  /// and skew, written after FontHeight, and the fills, written after FillSolid, are kept by
  /// hand). Font name and height default to the engine's current defaults.
  static auto PropertyTable() {
    using T = TGR32_Text;
    return std::tuple{
        Property(FontNameValue, FontNameTag, &T::FFontName, DefaultFontName(), &T::ChangeFontName),
        Property(FontHeightValue, FontHeightTag, &T::FFontHeight, DefaultFontHeight(), &T::ChangeFontHeight),
        Property(CoreAngleValue, CoreAngleTag, &T::FCoreAngle, 0.0f, &T::ChangeCoreAngle),
        Property(CoreLineOffsetValue, CoreLineOffsetTag, &T::FCoreLineOffset, -0.25f, &T::ChangeCoreLineOffset),
        Property(CoreHAlignValue, CoreHAlignTag, &T::FCoreHAlign, TGR32_TextHAlign::tahCenter, &T::ChangeCoreHAlign,
                 Offered(0, 2)),
        Property(CoreVAlignValue, CoreVAlignTag, &T::FCoreVAlign, TGR32_TextVAlign::tavCenter, &T::ChangeCoreVAlign,
                 Offered(0, 2)),
        Property(FillModeValue, FillModeTag, &T::FFillMode, TGR32_TextFillMode::tfmGradient, &T::ChangeFillMode,
                 Offered(0, 2)),
        Property(FillSolidValue, FillSolidTag, &T::FFillSolid, TColor32(0xFF000000), &T::ChangeFillSolid),
        Property(ContureEnableValue, ContureEnableTag, &T::FContureEnable, true, &T::ChangeContureEnable),
        Property(ContureLengthValue, ContureLengthTag, &T::FContureLength, 5.0f, &T::ChangeContureLength,
                 Offered(0, MaxContureLength)),
        Property(ContureColorValue, ContureColorTag, &T::FContureColor, TColor32(0xFF1A1A1A), &T::ChangeContureColor),
        Property(TextValue, TextTag, &T::FText, QString(), &T::ChangeText)};
  }

  /// History: not owned, may be null. The gradient and the texture record into it too.
  explicit TGR32_Text(TGR32_History* History = nullptr);
  virtual ~TGR32_Text();
  TGR32_Text(const TGR32_Text&) = delete;
  TGR32_Text& operator=(const TGR32_Text&) = delete;

  /// Every property of Source through its setter in field order, then the gradient and the
  /// texture, as one history change.
  virtual void Assign(const TGR32_Text& Source);
  /// As Assign without FontHeight, FontScale and Text.
  virtual void AssignStyle(const TGR32_Text& Source);

  // ---------------------------------------------------------------- properties

  TGR32_History* History() const { return FHistory; }
  const QString& HistoryName() const { return FHistoryName; }

  const QString& FontName() const { return FFontName; }
  void SetFontName(const QString& Value);
  float FontHeight() const { return FFontHeight; }
  /// Non-finite values are ignored.
  void SetFontHeight(float Value);
  TFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles Value);
  TFloatPoint FontScale() const { return FFontScale; }
  void SetFontScale(TFloatPoint Value);
  TFloatPoint FontSkew() const { return FFontSkew; }
  void SetFontSkew(TFloatPoint Value);
  /// Degrees, anticlockwise on screen.
  float CoreAngle() const { return FCoreAngle; }
  void SetCoreAngle(float Value);
  /// Extra gap between lines as a fraction of the line height (negative draws them closer).
  float CoreLineOffset() const { return FCoreLineOffset; }
  void SetCoreLineOffset(float Value);
  TGR32_TextHAlign CoreHAlign() const { return FCoreHAlign; }
  void SetCoreHAlign(TGR32_TextHAlign Value);
  TGR32_TextVAlign CoreVAlign() const { return FCoreVAlign; }
  void SetCoreVAlign(TGR32_TextVAlign Value);
  TGR32_TextFillMode FillMode() const { return FFillMode; }
  void SetFillMode(TGR32_TextFillMode Value);
  TColor32 FillSolid() const { return FFillSolid; }
  void SetFillSolid(TColor32 Value);
  TGR32_Gradient& FillGradient() { return *FFillGradient; }
  const TGR32_Gradient& FillGradient() const { return *FFillGradient; }
  TGR32_Bitmap& FillTexture() { return *FFillTexture; }
  const TGR32_Bitmap& FillTexture() const { return *FFillTexture; }
  /// Texture tile size in percent of the output's smaller side; not saved, not recorded.
  float FillTextureScale() const { return FFillTextureScale; }
  void SetFillTextureScale(float Value) { FFillTextureScale = Value; }
  bool ContureEnable() const { return FContureEnable; }
  void SetContureEnable(bool Value);
  /// Stroke width in percent of the (scaled) font height.
  float ContureLength() const { return FContureLength; }
  void SetContureLength(float Value);
  TColor32 ContureColor() const { return FContureColor; }
  void SetContureColor(TColor32 Value);
  const QString& Text() const { return FText; }
  void SetText(const QString& Value);
  /// The text split into lines; never empty: a blank text is the one line " ".
  const QStringList& Lines() const { return FStringList; }

  bool RebuildEnable() const { return FRebuildEnable; }
  void SetRebuildEnable(bool Value) { FRebuildEnable = Value; }
  /// Change notification (single listener); see DoOnRebuild.
  std::function<void(TGR32_Text&)> OnRebuild;
  /// Calls OnRebuild when RebuildEnable is set and a listener is there.
  void DoOnRebuild();

  // ---------------------------------------------------------------- measuring and fitting

  /// Size of the glyph block in pixels: the widest line, and the height from the first line's
  /// top to the last line's bottom with the line gaps. Scaled applies FontScale; the skew always
  /// applies. Zero for no lines or when no fonts are available.
  void CallSize(float& W, float& H, bool Scaled) const;
  /// CallSize grown on both axes by the contour's stroke width when the contour is on.
  void FullSize(float& W, float& H, bool Scaled) const;
  /// Bounds of every line, measured at the pen position (0, 0) (scaled or not, skew applied).
  std::vector<TGR32_TextLineBounds> MeasureLines(bool Scaled) const;
  /// Stroke width in pixels for the scaled (or unscaled) font height; 0 with the contour off.
  float StrokeWidth(bool Scaled) const;

  // The fitting routines write FontHeight (and AdaptiveRect FontScale) directly: they are
  // part of rendering, so they record no history and raise no notification.

  /// FontHeight := Height, then lowered in steps of 2 while the unscaled width exceeds Width,
  /// down to MinFontHeight at the lowest (where it stops even when the text is still too wide).
  void AdaptiveFontWidth(float Width, float Height);
  /// Scales FontHeight so that the unscaled block height comes to about Height (nothing when
  /// that height is not above 0). Never below MinFontHeight.
  void AdaptiveFontHeight(float Width, float Height);
  /// AdaptiveFontWidth with Prop, else AdaptiveFontHeight.
  void AdaptiveFont(float Width, float Height, bool Prop);
  /// Fits the block to Rect and returns the rectangle it will occupy (centred on Rect, in Rect's
  /// direction). Prop keeps the glyph proportions and shrinks the font until the widest line
  /// fits; otherwise FontScale stretches the block over Rect. Sizes within 1 pixel count as equal.
  TFloatRect AdaptiveRect(TFloatRect Rect, bool Prop);

  // ---------------------------------------------------------------- drawing

  /// Draws the block into Buffer, laid out in Rect: the contour first, then the fill over it.
  /// Rect given right to left mirrors the block about the rectangle's centre, bottom to top
  /// inverts it. Fill patterns are tiled from Buffer's origin. Blends through Buffer's
  /// CombineMode inside its clip rectangle. Scale shrinks the drawing onto Buffer (Rect and the
  /// stroke are in the block's own pixels): a block far larger than any page is drawn smaller.
  void Draw(TGR32_Bitmap& Buffer, TFloatRect Rect, float Scale = 1) const;
  /// Tile size of a texture of TextureSize for an output of OutputSize at Scale percent: the
  /// tile's side along the output's smaller side is Scale percent of it, the other side keeps
  /// the texture's proportions. (0, 0) for an empty texture or output.
  static TPoint TextureTileSize(TPoint TextureSize, TPoint OutputSize, float Scale);

  // ---------------------------------------------------------------- files

  /// The texture's file to pack and its stored name.
  void GetUsesFile(QStringList& List);
  /// Applies the children of Parent through the setters, in any order; unknown children go to
  /// LoadSonTagsUnknown. Throws EConvertError on a malformed value.
  void LoadSonTags(const TSonTag& Parent);
  void SaveSonTags(TSonTag& Parent);

  // ---------------------------------------------------------------- history

  /// Undo and redo: writes the note's values of this text straight into the fields and notifies.
  void HistoryApply(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode);

  /// What every Change operation of a table row does: records the change (when a history is
  /// attached), stores the value (a new text is split into lines) and notifies.
  template <typename V>
  void ChangeProperty(const TProperty<TGR32_Text, V>& Row, V Value);

 protected:
  virtual void LoadSonTagsUnknown(const TSonTag& Tag);
  virtual void SaveSonTagsUnknown(TSonTag& Parent);
  virtual void ChangeFontName(QString Value);
  virtual void ChangeFontHeight(float Value);
  virtual void ChangeFontStyle(TFontStyles Value);
  virtual void ChangeFontScale(TFloatPoint Value);
  virtual void ChangeFontSkew(TFloatPoint Value);
  virtual void ChangeCoreAngle(float Value);
  virtual void ChangeCoreLineOffset(float Value);
  virtual void ChangeCoreHAlign(TGR32_TextHAlign Value);
  virtual void ChangeCoreVAlign(TGR32_TextVAlign Value);
  virtual void ChangeFillMode(TGR32_TextFillMode Value);
  virtual void ChangeFillSolid(TColor32 Value);
  virtual void ChangeContureEnable(bool Value);
  virtual void ChangeContureLength(float Value);
  virtual void ChangeContureColor(TColor32 Value);
  virtual void ChangeText(QString Value);

 private:
  struct TLayoutLine;
  /// The lines as glyph outlines at the current font (cached until font or text change).
  const std::vector<TGlyphLine>& GlyphLines() const;
  void Record(QStringView Value, const THistoryValue& NewValue, const THistoryValue& OldValue);
  void AssignCommon(const TGR32_Text& Source, bool Style);
  /// The setter of a table row: a number that is not finite is ignored, as every number
  /// setter of the text promises.
  template <typename V>
  void SetProperty(const TProperty<TGR32_Text, V>& Row, V Value);
  void SetLines(const QString& Text);
  /// The fill of the current mode for Buffer: a colour, or a pattern tiled from Origin (in
  /// Buffer's pixels) whose pixels are valid at least inside Needed. False for an unknown mode.
  bool MakePattern(const TGR32_Bitmap& Buffer, TRect Needed, TBitmap32& Pattern, TPoint& Origin, TColor32& Solid,
                   bool& UseSolid) const;

  TGR32_History* FHistory = nullptr;  // not owned
  QString FHistoryName;
  // Defaults of the table's fields: PropertyTable.
  QString FFontName;
  float FFontHeight;
  TFontStyles FFontStyle;
  TFloatPoint FFontScale{1, 1};
  TFloatPoint FFontSkew{0, 0};
  float FCoreAngle;
  float FCoreLineOffset;
  TGR32_TextHAlign FCoreHAlign;
  TGR32_TextVAlign FCoreVAlign;
  TGR32_TextFillMode FFillMode;
  TColor32 FFillSolid;
  std::unique_ptr<TGR32_Gradient> FFillGradient;
  std::unique_ptr<TGR32_Bitmap> FFillTexture;
  float FFillTextureScale = 45;
  bool FContureEnable;
  float FContureLength;
  TColor32 FContureColor;
  QString FText;
  QStringList FStringList;
  bool FRebuildEnable = true;

  // Glyph outlines of the lines for the font they were made with.
  mutable std::vector<TGlyphLine> FGlyphCache;
  mutable QString FGlyphCacheKey;
  mutable bool FGlyphCacheValid = false;
};

}  // namespace mozaro
