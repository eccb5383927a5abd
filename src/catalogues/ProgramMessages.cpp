// The update file and the hand-over line.
#include "catalogues/ProgramMessages.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

namespace mozaro {

std::optional<TUpdateOffer> ParseUpdateFile(const QByteArray& Data) {
  // A byte-order mark stays a character here, so that it fails the version line below.
  QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  const QString Text = Decoder.decode(Data);
  // Bytes that are not valid UTF-8, or a NUL anywhere, refuse the whole file.
  if (Decoder.hasError() || Text.contains(QChar(0))) return std::nullopt;
  QStringList Lines = Text.split(u'\n');
  for (QString& L : Lines)
    if (L.endsWith(u'\r')) L.chop(1);
  while (!Lines.isEmpty() && Lines.last().trimmed().isEmpty()) Lines.removeLast();
  if (Lines.isEmpty()) return std::nullopt;

  static const QRegularExpression VersionLine(QStringLiteral("^([0-9]{1,9})\\.([0-9]{1,9})$"));
  TUpdateOffer Offer;
  Offer.Version = Lines[0].trimmed();
  const QRegularExpressionMatch M = VersionLine.match(Offer.Version);
  if (!M.hasMatch()) return std::nullopt;
  // At most nine digits per part, so toInt always fits: 999999999 is below the int limit.
  Offer.Major = M.captured(1).toInt();
  Offer.Minor = M.captured(2).toInt();
  for (qsizetype I = 2; I < Lines.size(); ++I) Offer.Changes.append(Lines[I].trimmed());
  return Offer;
}

std::optional<QString> ParseHandOverMessage(const QByteArray& Message) {
  // The size limit counts the ending line feed, so the path itself may take at most
  // MaxHandOverMessage − 1 bytes.
  if (Message.size() > MaxHandOverMessage || !Message.endsWith('\n')) return std::nullopt;
  const QByteArray Line = Message.chopped(1);
  // chopped(1) removes one line feed only, so "a\n\n" leaves "a\n" and is refused.
  if (Line.contains('\n') || Line.contains('\0')) return std::nullopt;
  QStringDecoder Decoder(QStringDecoder::Utf8);
  const QString Path = Decoder.decode(Line);
  if (Decoder.hasError() || Path.isEmpty() || !QDir::isAbsolutePath(Path)) return std::nullopt;
  return Path;
}

}  // namespace mozaro
