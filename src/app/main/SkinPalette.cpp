// The palette a skin's style sheet declares.
#include "app/main/SkinPalette.h"

#include <QColor>
#include <QMap>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace mozaro::app {

QPalette SkinPalette(const QString& Sheet) {
  // The Fusion style is created only to borrow its standard palette, and the unique_ptr deletes it
  // on return. If no Fusion style can be created, a default QPalette is the base instead.
  const std::unique_ptr<QStyle> Fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette Palette = Fusion ? Fusion->standardPalette() : QPalette();
  static const QMap<QString, QPalette::ColorRole> Roles = {
      {"Window", QPalette::Window},          {"WindowText", QPalette::WindowText},
      {"Base", QPalette::Base},              {"AlternateBase", QPalette::AlternateBase},
      {"Text", QPalette::Text},              {"Button", QPalette::Button},
      {"ButtonText", QPalette::ButtonText},  {"Highlight", QPalette::Highlight},
      {"HighlightedText", QPalette::HighlightedText}, {"ToolTipBase", QPalette::ToolTipBase},
      {"ToolTipText", QPalette::ToolTipText}, {"PlaceholderText", QPalette::PlaceholderText},
      {"Link", QPalette::Link},              {"Mid", QPalette::Mid},
      {"Dark", QPalette::Dark},              {"Light", QPalette::Light}};
  const QString Head = Sheet.left(Sheet.indexOf(QStringLiteral("*/")));
  // A line matches only as "Name: #rrggbb", with exactly one space after the colon, lower-case hex
  // and nothing after it. "  Window: #1e1e1e" counts, but "Window:#1E1E1E" or a trailing "\r" does
  // not.
  static const QRegularExpression Line(QStringLiteral("^\\s*(\\w+): (#[0-9a-f]{6})$"),
                                       QRegularExpression::MultilineOption);
  for (auto It = Line.globalMatch(Head); It.hasNext();) {
    const auto M = It.next();
    // A role listed twice takes its last colour.
    if (Roles.contains(M.captured(1))) Palette.setColor(Roles[M.captured(1)], QColor(M.captured(2)));
  }
  return Palette;
}

}  // namespace mozaro::app
