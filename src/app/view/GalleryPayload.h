// The drag payload of the galleries: which content a thumbnail drag carries to the project view.
#pragma once

#include <optional>

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QMimeData;

namespace mozaro::app {

/// MIME type of a gallery drag. The data is UTF-8 JSON:
/// {"format": 1, "kind": "Photo", "files": ["/abs/path/a.jpg", …]}; the files in selection order.
inline constexpr char GalleryMimeType[] = "application/x-mozaro-gallery";
inline constexpr int GalleryPayloadFormat = 1;
/// Largest payload read (bytes); a larger one is refused unread.
inline constexpr qsizetype MaxGalleryPayloadBytes = 16 * 1024 * 1024;

/// Kinds of content a gallery drag can carry (the browser it comes from).
namespace GalleryKind {
inline constexpr QStringView Photo = u"Photo";
inline constexpr QStringView Template = u"Template";
inline constexpr QStringView Layout = u"Layout";
inline constexpr QStringView Frame = u"Frame";
inline constexpr QStringView Mask = u"Mask";
inline constexpr QStringView Filter = u"Filter";
inline constexpr QStringView ArtText = u"ArtText";
inline constexpr QStringView ClipArt = u"ClipArt";
inline constexpr QStringView Shape = u"Shape";
/// Local files dropped from outside the program (a file manager).
inline constexpr QStringView Files = u"Files";
}  // namespace GalleryKind

/// What a drag carries: the kind of content and its files.
struct TGalleryPayload {
  QString Kind;
  QStringList Files;
  bool operator==(const TGalleryPayload&) const = default;
};

QByteArray EncodeGalleryPayload(const TGalleryPayload& Payload);
/// Nothing for malformed data, another format number, a missing kind or a non-string file.
std::optional<TGalleryPayload> DecodeGalleryPayload(const QByteArray& Data);

/// Puts the payload on Data under GalleryMimeType, and the files as URLs for other programs.
void SetGalleryPayload(QMimeData& Data, const TGalleryPayload& Payload);
/// The gallery payload of a drag; failing that, its local file URLs as kind Files; nothing when
/// the drag carries neither (or an empty list).
std::optional<TGalleryPayload> GalleryPayloadOf(const QMimeData& Data);

}  // namespace mozaro::app

Q_DECLARE_METATYPE(mozaro::app::TGalleryPayload)
