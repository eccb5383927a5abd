/*
 * Converts a gallery drag payload to and from compact JSON, and puts it on or takes it from
 * QMimeData. SetGalleryPayload writes both the JSON under the gallery MIME type and the files as
 * URLs. GalleryPayloadOf reads the JSON first and falls back to local file URLs only when that
 * MIME type is absent.
 */
#include "app/view/GalleryPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QUrl>

namespace mozaro::app {

QByteArray EncodeGalleryPayload(const TGalleryPayload& Payload) {
  QJsonObject Root;
  Root.insert(QStringLiteral("format"), GalleryPayloadFormat);
  Root.insert(QStringLiteral("kind"), Payload.Kind);
  Root.insert(QStringLiteral("files"), QJsonArray::fromStringList(Payload.Files));
  return QJsonDocument(Root).toJson(QJsonDocument::Compact);
}

std::optional<TGalleryPayload> DecodeGalleryPayload(const QByteArray& Data) {
  // Size is checked before parsing, so an oversized payload is never parsed. Empty data is refused
  // too.
  if (Data.isEmpty() || Data.size() > MaxGalleryPayloadBytes) return std::nullopt;
  QJsonParseError Error{};
  const QJsonDocument Document = QJsonDocument::fromJson(Data, &Error);
  if (Error.error != QJsonParseError::NoError || !Document.isObject()) return std::nullopt;
  const QJsonObject Root = Document.object();
  // A missing or non-numeric format reads as -1, which never equals the format number.
  if (Root.value(QStringLiteral("format")).toInt(-1) != GalleryPayloadFormat) return std::nullopt;
  const QJsonValue Kind = Root.value(QStringLiteral("kind"));
  const QJsonValue Files = Root.value(QStringLiteral("files"));
  if (!Kind.isString() || Kind.toString().isEmpty() || !Files.isArray()) return std::nullopt;
  TGalleryPayload Result;
  Result.Kind = Kind.toString();
  for (const QJsonValue& File : Files.toArray()) {
    // A single non-string entry rejects the whole payload rather than being skipped. An empty
    // array passes here; GalleryPayloadOf refuses it.
    if (!File.isString()) return std::nullopt;
    Result.Files.append(File.toString());
  }
  return Result;
}

void SetGalleryPayload(QMimeData& Data, const TGalleryPayload& Payload) {
  Data.setData(QString::fromLatin1(GalleryMimeType), EncodeGalleryPayload(Payload));
  QList<QUrl> Urls;
  for (const QString& File : Payload.Files) Urls.append(QUrl::fromLocalFile(File));
  Data.setUrls(Urls);
}

std::optional<TGalleryPayload> GalleryPayloadOf(const QMimeData& Data) {
  const QString Type = QString::fromLatin1(GalleryMimeType);
  // A gallery drag is judged by its own payload; its URLs are only there for other programs.
  if (Data.hasFormat(Type)) {
    auto Payload = DecodeGalleryPayload(Data.data(Type));
    // When the drag has the gallery type but its data fails to decode or lists no files, the
    // result is nothing. Its URLs are not tried instead.
    if (Payload && Payload->Files.isEmpty()) return std::nullopt;
    return Payload;
  }
  if (!Data.hasUrls()) return std::nullopt;
  TGalleryPayload Result{GalleryKind::Files.toString(), {}};
  for (const QUrl& Url : Data.urls())
    if (Url.isLocalFile() && !Url.toLocalFile().isEmpty()) Result.Files.append(Url.toLocalFile());
  if (Result.Files.isEmpty()) return std::nullopt;
  return Result;
}

}  // namespace mozaro::app
