// The colour choice of the dialogs.
#include "app/toolkit/ColorChoice.h"

#include <QColorDialog>
#include <QPainter>
#include <QStringList>

#include "app/toolkit/Settings.h"

namespace mozaro::app {

QList<QColor> DefaultCustomColors() {
  // Sixteen opaque white slots, then the first slot gets its own colour.
  QList<QColor> Colors(CustomColorCount, QColor(0xFF, 0xFF, 0xFF));
  Colors[0] = QColor(0xAE, 0xC0, 0x9C);
  return Colors;
}

QList<QColor> ParseCustomColors(const QString& Text) {
  // Starting from the defaults is what lets a missing or unreadable line keep that slot's default
  // colour.
  QList<QColor> Colors = DefaultCustomColors();
  const QStringList Lines = Text.split(QLatin1Char('\n'));
  // Empty text splits into one empty line, which fails to parse, so every slot stays at its
  // default.
  for (int I = 0; I < CustomColorCount && I < Lines.size(); ++I) {
    QString Line = Lines[I].trimmed();
    // Everything up to the first '=' is dropped. For example, "Color0 = #aec09c" becomes "#aec09c"
    // here and "aec09c" on the next line.
    if (const qsizetype Eq = Line.indexOf(QLatin1Char('=')); Eq >= 0) Line = Line.mid(Eq + 1).trimmed();
    if (Line.startsWith(QLatin1Char('#'))) Line.remove(0, 1);
    bool Ok = false;
    const uint Rgb = Line.toUInt(&Ok, 16);
    // Exactly six hex digits are required, so "FFF" parses but is rejected. The alpha byte 0xFF is
    // ORed in, so stored colours are always opaque.
    if (Ok && Line.size() == 6) Colors[I] = QColor::fromRgb(QRgb(0xFF000000u | Rgb));
  }
  return Colors;
}

QString FormatCustomColors(const QList<QColor>& Colors) {
  QStringList Lines;
  const QList<QColor> Defaults = DefaultCustomColors();
  for (int I = 0; I < CustomColorCount; ++I) {
    // A missing or invalid entry is written as that slot's default, and entries past the sixteenth
    // are ignored.
    const QColor C = I < Colors.size() && Colors[I].isValid() ? Colors[I] : Defaults[I];
    // The mask drops alpha, and the width-6 zero padding keeps the digits in place. For example,
    // RGB (0x00, 0x12, 0x34) gives 0x1234, which is written "001234".
    Lines << QStringLiteral("%1").arg(C.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
  }
  return Lines.join(QLatin1Char('\n'));
}

QList<QColor> LoadCustomColors() {
  const QString Text = RegReadString(QString::fromLatin1(CustomColorsValue), QString());
  return Text.isEmpty() ? DefaultCustomColors() : ParseCustomColors(Text);
}

bool SaveCustomColors(const QList<QColor>& Colors) {
  return RegWriteString(QString::fromLatin1(CustomColorsValue), FormatCustomColors(Colors));
}

std::optional<QColor> ChooseColor(QWidget* Parent, const QColor& Current) {
  const QList<QColor> Custom = LoadCustomColors();
  // QColorDialog's custom colours are shared by all its dialogs, so they are reloaded from the
  // settings before every run. Custom colours edited in a cancelled run are overwritten here next
  // time.
  for (int I = 0; I < CustomColorCount; ++I) QColorDialog::setCustomColor(I, Custom[I]);
  QColorDialog Dialog(Current.isValid() ? Current : QColor(Qt::white), Parent);
  Dialog.setObjectName(QStringLiteral("WColorDialog"));
  // Qt's own dialog everywhere: a native one would keep its own custom colours.
  Dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (Dialog.exec() != QDialog::Accepted) return std::nullopt;
  QList<QColor> Chosen;
  for (int I = 0; I < CustomColorCount; ++I) Chosen << QColorDialog::customColor(I);
  // The result of storing is ignored; the chosen colour is returned either way.
  SaveCustomColors(Chosen);
  QColor Result = Dialog.selectedColor();
  if (!Result.isValid()) Result = Dialog.currentColor();
  Result.setAlpha(255);
  return Result;
}

QPixmap ColorGlyph(const QColor& Color, int Size) {
  QPixmap Glyph(Size, Size);
  QColor Opaque = Color;
  Opaque.setAlpha(255);
  Glyph.fill(Opaque);
  QPainter P(&Glyph);
  P.setPen(QColor(0x40, 0x40, 0x40));
  // The rectangle is one pixel smaller than the pixmap, so the border lies inside it. For Size 18
  // the border runs over pixels 0 to 17.
  P.drawRect(0, 0, Size - 1, Size - 1);
  return Glyph;
}

}  // namespace mozaro::app
