/*
 * Matches typed paper names against the page presets of a TManagerPreset and turns a matched
 * preset into a size. Both the typed name and each caption are reduced to a key by PaperNameKey
 * before comparing. FindPagePreset scans the presets in order and stops at the first hit.
 * PagePresetSize parses width and height, converts them from the preset's units entry and swaps
 * them for portrait. FindPaperSize chains the two.
 */
#include "catalogues/PaperSize.h"

#include "storage/SonValue.h"

#include <array>
#include <utility>

namespace mozaro {

namespace {

/// The key without a unit word at its end, when a digit comes before it; the key itself otherwise.
QString WithoutUnitWord(const QString& Key) {
  static constexpr std::array<QStringView, 5> Words{u"inch", u"mm", u"cm", u"in", u"px"};
  for (const QStringView Word : Words) {
    // A digit must come right before the word, so "10x15cm" gives "10x15" while "din" keeps its
    // "in"; only the first word that matches is removed.
    if (Key.size() > Word.size() && Key.endsWith(Word) && Key.at(Key.size() - Word.size() - 1).isDigit())
      return Key.left(Key.size() - Word.size());
  }
  return Key;
}

}  // namespace

QString PaperNameKey(QStringView Name) {
  QString Key;
  Key.reserve(Name.size());
  for (const QChar C : Name) {
    // Blanks are dropped and "×" or "*" become "x", so "10 × 15", "10*15" and "10x15" all give the
    // same key.
    if (C.isSpace()) continue;
    if (C == QChar(0x00D7) || C == u'*')
      Key.append(u'x');
    else
      Key.append(C);
  }
  return Key.toCaseFolded();
}

const TManagerPagePreset* FindPagePreset(const TManagerPreset& Manager, QStringView Name) {
  const QString Wanted = PaperNameKey(Name);
  // A name of only blanks gives an empty key, which matches nothing, not even a preset whose
  // caption is empty.
  if (Wanted.isEmpty()) return nullptr;
  for (const TManagerPagePreset& Preset : Manager.Page()) {
    const QString Key = PaperNameKey(Preset.Caption());
    // Only the caption loses its unit word; a typed "10x15cm" still matches "10 × 15 cm" through
    // the plain key comparison.
    if (Key == Wanted || WithoutUnitWord(Key) == Wanted) return &Preset;
  }
  return nullptr;
}

std::optional<TPaperSize> PagePresetSize(const TManagerPagePreset& Preset, TGR32_PageFormatUnits Units, float Dpi) {
  // Written as a negated comparison so that a NaN Dpi is refused as well as zero and negatives.
  if (!(Dpi > 0)) return std::nullopt;
  const auto W = TrySonToFloat(QStringView(Preset.Width()).trimmed());
  const auto H = TrySonToFloat(QStringView(Preset.Height()).trimmed());
  if (!W || !H || !(*W > 0) || !(*H > 0)) return std::nullopt;
  const TManagerUnitsPreset* From = Preset.Manager()->FindUnits(Preset.Units());
  // Only units values up to pfuInch are converted; a units entry with a larger value gives
  // nothing.
  if (!From || int(From->Value()) > int(TGR32_PageFormatUnits::pfuInch)) return std::nullopt;
  TPaperSize Size{UnitsConvert(From->Value(), Units, Dpi, *W), UnitsConvert(From->Value(), Units, Dpi, *H)};
  const TManagerOrientationPreset* O = Preset.Manager()->FindOrientation(Preset.Orientation());
  // Portrait swaps the parsed width and height, so a preset stored as 297 by 210 comes out 210 by
  // 297.
  if (O && O->Value() == TGR32_PageFormatOrientation::pfoPortrait) std::swap(Size.Width, Size.Height);
  return Size;
}

std::optional<TPaperSize> FindPaperSize(const TManagerPreset& Manager, QStringView Name, TGR32_PageFormatUnits Units,
                                        float Dpi) {
  const TManagerPagePreset* Preset = FindPagePreset(Manager, Name);
  if (!Preset) return std::nullopt;
  return PagePresetSize(*Preset, Units, Dpi);
}

}  // namespace mozaro
