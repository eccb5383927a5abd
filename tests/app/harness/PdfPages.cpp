/*
 * Reads a PDF as text and collects the size of every /MediaBox entry in file order.
 */
#include "harness/PdfPages.h"

#include <QFile>
#include <QRegularExpression>

namespace mozaro::test {

QList<QSizeF> PdfPages(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return {};
  // Latin-1 maps each byte to one character, so binary streams cannot break the matching.
  const QString Text = QString::fromLatin1(F.readAll());
  QList<QSizeF> Pages;
  static const QRegularExpression Box(
      QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
  for (auto It = Box.globalMatch(Text); It.hasNext();) {
    const auto M = It.next();
    // The width is x2 − x1 and the height is y2 − y1, so [0 0 595 842] gives 595 × 842.
    Pages.append(QSizeF(M.captured(3).toDouble() - M.captured(1).toDouble(),
                        M.captured(4).toDouble() - M.captured(2).toDouble()));
  }
  return Pages;
}

}  // namespace mozaro::test
