// The colour choice of the dialogs, with the 16 custom colours kept in the settings ("CustomColors").
#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>

#include <optional>

class QWidget;

namespace mozaro::app {

inline constexpr int CustomColorCount = 16;
/// The settings value holding the custom colours, one "RRGGBB" a line.
inline constexpr const char* CustomColorsValue = "CustomColors";

/// "AEC09C" followed by fifteen "FFFFFF".
QList<QColor> DefaultCustomColors();

/// Sixteen colours from the stored text: one colour a line as hexadecimal RRGGBB ("#" and a
/// "Name=" prefix tolerated, blanks trimmed). A missing or unreadable line keeps that slot's
/// default; lines past the sixteenth are ignored.
QList<QColor> ParseCustomColors(const QString& Text);
/// The stored text: sixteen lines of upper-case RRGGBB.
QString FormatCustomColors(const QList<QColor>& Colors);

/// The custom colours from the settings, the defaults when absent.
QList<QColor> LoadCustomColors();
/// Stores them; false when the settings could not be written.
bool SaveCustomColors(const QList<QColor>& Colors);

/// Runs the colour dialog (WColorDialog, Qt's own so that its custom colours are ours) preset to
/// Current with the stored custom colours. On OK stores the custom colours back and returns the
/// chosen colour made opaque; on Cancel stores nothing and returns empty.
std::optional<QColor> ChooseColor(QWidget* Parent, const QColor& Current);

/// A Size × Size glyph of Color (opaque) with a thin dark border, for colour buttons.
QPixmap ColorGlyph(const QColor& Color, int Size = 18);

}  // namespace mozaro::app
