// A layer that shows a styled text block, drawn from glyph outlines at its size on the target.
#pragma once

#include <memory>
#include <string_view>

#include <QString>
#include <QStringView>

#include "engine/TGR32_ImageLayer.h"

namespace mozaro {

class TGR32_Text;

/// Shows its own text block (Text()), re-rendered at the layer's size on its target whenever the
/// text or the layer changes, so the glyphs stay sharp at any zoom and in print. With Stretch
/// the text is fitted to the layer's rectangle at each render (its font height and scale follow
/// the target; fitting records nothing) and UpdateLocation lets the layer hug the text. No
/// filters, crop, mask or frame; mirroring, rotation and shadow come from the image layer.
class TGR32_TextLayer : public TGR32_ImageLayer {
 public:
  static constexpr std::string_view StaticClassName = "TGR32_TextLayer";

  static constexpr QStringView StretchValue = u".Stretch";
  static constexpr QStringView TagValue = u".Tag";
  /// Rebuild keys of the table's properties: this, then the history value's name.
  static constexpr QStringView KeyPrefix = u"LayerText";
  static constexpr QStringView KeyStretch = u"LayerText.Stretch";
  /// Raised for a change of the tag: the layer's appearance does not depend on it.
  static constexpr QStringView KeyTag = u"Tag.LayerText";
  static constexpr QStringView KeyTextRebuild = u"LayerText.TextRebuild";
  static constexpr QStringView TextTag = u"Text";
  static constexpr QStringView StretchTag = u"Stretch";
  static constexpr QStringView TagTag = u"Tag";
  /// A new text's font height in percent of the page height, and its width in percent of the
  /// page width.
  static constexpr float DefaultFontHeightPercent = 50;
  static constexpr float DefaultWidthPercent = 80;

  /// Stretch, refused while the layer is locked. The tag stays by hand: its key does not follow
  /// KeyPrefix, as its change renders nothing.
  static constexpr auto PropertyTable() {
    using L = TGR32_TextLayer;
    return std::tuple{Property(StretchValue, StretchTag, &L::FStretch, true, &L::ChangeStretch)};
  }

  explicit TGR32_TextLayer(TLayerCollection* LayerCollection);
  ~TGR32_TextLayer() override;
  std::string_view ClassName() const override { return StaticClassName; }

  /// The text block, recording into the layer's history. Its changes re-render the layer.
  TGR32_Text& Text() { return *FText; }
  const TGR32_Text& Text() const { return *FText; }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  /// A free label kept with the layer.
  const QString& Tag() const { return FTag; }
  void SetTag(const QString& Value);

  /// With Stretch: the location becomes the text's extent on the target, centred where the
  /// layer is and mirrored like it. Nothing without Stretch or for a text of no extent.
  void UpdateLocation();

  using TGR32_CoreLayer::LocationDefault;
  /// The base placement at (X, Y) (which moves X and Y on), then a font half the page high, the
  /// location hugging the text and scaled about its centre to 80 % of the page width.
  void LocationDefault(int32_t& X, int32_t& Y) override;
  /// The image layer's files, then the text's (its texture).
  void GetUsesFile(QStringList& List) override;

 protected:
  /// Fits (with Stretch) and draws the text into a working image of its full extent (the whole
  /// target size without Stretch), then the shadow. When the fitting changed the text's size,
  /// "LayerText.TextRebuild" is raised and the layer renders again at the next paint, until the
  /// fitted text no longer changes.
  void DoRebuildImage() override;
  void AssignValues(const TGR32_CoreLayer& Source) override;
  void HistoryApplyValues(TGR32_HistoryNote& Note, TGR32_HistoryNoteMode Mode) override;
  void LoadSonTagsUnknown(const TSonTag& Tag) override;
  void SaveSonTagsUnknown(TSonTag& Parent) override;

  virtual void ChangeStretch(bool Value);
  virtual void ChangeTag(const QString& Value);

 private:
  std::unique_ptr<TGR32_Text> FText;
  bool FStretch;  // default: PropertyTable
  QString FTag;
};

}  // namespace mozaro
