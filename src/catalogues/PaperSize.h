// Finding a page preset by a typed paper name ("A4", "letter", "10x15") and its size in any unit.
#pragma once

#include "catalogues/TManagerPreset.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace mozaro {

/// A paper's width and height in some unit, in the orientation its preset gives.
struct TPaperSize {
  float Width = 0;
  float Height = 0;
  bool operator==(const TPaperSize&) const = default;
};

/// The form names are compared in: case folded, blanks removed, "×" and "*" read as "x".
QString PaperNameKey(QStringView Name);

/// The first page preset whose caption matches Name: equal after PaperNameKey, or equal once a unit word
/// ("mm", "cm", "in", "inch", "px") ending the caption is left out, so "10x15" finds "10 × 15 cm". Null
/// when none does.
const TManagerPagePreset* FindPagePreset(const TManagerPreset& Manager, QStringView Name);

/// The preset's size converted to Units at Dpi (which matters only between pixels and lengths), exchanged
/// when its orientation entry says portrait, as a page of that format is laid out: the "A4" preset gives
/// 210 × 297 mm. Nothing when the width or height is not a number above zero, the units caption names no
/// units entry, or Dpi is not above zero.
std::optional<TPaperSize> PagePresetSize(const TManagerPagePreset& Preset, TGR32_PageFormatUnits Units, float Dpi);

/// FindPagePreset and PagePresetSize in one: what a "--paper NAME" option needs.
std::optional<TPaperSize> FindPaperSize(const TManagerPreset& Manager, QStringView Name, TGR32_PageFormatUnits Units,
                                        float Dpi);

}  // namespace mozaro
