// A ZIP writer for tests that writes whatever it is told, lies included: sizes, CRCs, offsets,
// names, extra fields and end records as given, so that readers can be shown every kind of damage.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace mozaro::test {

// ---------------------------------------------------------------- raw ZIP writer

/// One entry as it goes into the file. Data is the uncompressed content; with Method 8 it is
/// deflated here, any other method is written as it is.
struct TRawEntry {
  QByteArray Name;
  QByteArray Data;
  uint16_t Method = 0;
  uint32_t External = uint32_t(S_IFREG | 0644) << 16;
  std::optional<uint32_t> Crc;
  std::optional<uint32_t> Size;      ///< declared uncompressed size (central and local)
  std::optional<uint32_t> Offset;    ///< local header offset written in the central record
  QByteArray CentralExtra;           ///< extra field of the central record
  QByteArray LocalExtra;             ///< extra field of the local header
  std::optional<uint16_t> LocalExtraLength;  ///< a lying local extra length
  bool WriteLocal = true;            ///< false: central record only (points at another entry's data)
  uint16_t Flags = 0;                ///< general-purpose flags (both headers)
  uint8_t OpSys = 3;                 ///< "made by" system of the central record (3: Unix)
  std::optional<QByteArray> LocalName;  ///< a local header name other than the central one
};

inline uint32_t Crc32Of(const QByteArray& Data) {
  uint32_t Crc = 0xFFFFFFFFu;
  for (const char Ch : Data) {
    Crc ^= uint8_t(Ch);
    for (int K = 0; K < 8; ++K) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}

/// Raw DEFLATE (no zlib header).
inline QByteArray DeflateRaw(const QByteArray& Data) {
  const QByteArray Z = qCompress(Data, 9);
  return Z.mid(6, Z.size() - 10);
}

inline void Put16(QByteArray& B, uint32_t V) {
  B.append(char(V & 0xFF));
  B.append(char((V >> 8) & 0xFF));
}
inline void Put32(QByteArray& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}
inline void Put64(QByteArray& B, uint64_t V) {
  Put32(B, uint32_t(V));
  Put32(B, uint32_t(V >> 32));
}

struct TRawZip {
  std::vector<TRawEntry> Entries;
  QByteArray Comment;
  /// Appended after the central directory, before the end record (a Zip64 end record and locator).
  std::function<QByteArray(uint32_t CentralOffset, uint32_t CentralSize)> BeforeEnd;
  std::optional<uint16_t> EndCount;  ///< a lying entry count in the end record
  std::optional<uint32_t> EndOffset;
  std::optional<uint32_t> EndSize;
};

inline QByteArray BuildZip(const TRawZip& Zip) {
  QByteArray Out, Central;
  for (const TRawEntry& E : Zip.Entries) {
    const QByteArray Stored = E.Method == 8 ? DeflateRaw(E.Data) : E.Data;
    const uint32_t Crc = E.Crc.value_or(Crc32Of(E.Data));
    const uint32_t Size = E.Size.value_or(uint32_t(E.Data.size()));
    uint32_t Offset = uint32_t(Out.size());
    const QByteArray LocalName = E.LocalName.value_or(E.Name);
    if (E.WriteLocal) {
      Put32(Out, 0x04034b50);
      Put16(Out, 20);
      Put16(Out, E.Flags);
      Put16(Out, E.Method);
      Put16(Out, 0);
      Put16(Out, 0x21);
      Put32(Out, Crc);
      Put32(Out, uint32_t(Stored.size()));
      Put32(Out, Size);
      Put16(Out, uint32_t(LocalName.size()));
      Put16(Out, E.LocalExtraLength.value_or(uint16_t(E.LocalExtra.size())));
      Out.append(LocalName);
      Out.append(E.LocalExtra);
      Out.append(Stored);
    }
    if (E.Offset) Offset = *E.Offset;
    Put32(Central, 0x02014b50);
    Put16(Central, (uint32_t(E.OpSys) << 8) | 20);
    Put16(Central, 20);
    Put16(Central, E.Flags);
    Put16(Central, E.Method);
    Put16(Central, 0);
    Put16(Central, 0x21);
    Put32(Central, Crc);
    Put32(Central, uint32_t(Stored.size()));
    Put32(Central, Size);
    Put16(Central, uint32_t(E.Name.size()));
    Put16(Central, uint32_t(E.CentralExtra.size()));
    Put16(Central, 0);
    Put16(Central, 0);
    Put16(Central, 0);
    Put32(Central, E.External);
    Put32(Central, Offset);
    Central.append(E.Name);
    Central.append(E.CentralExtra);
  }
  const uint32_t CentralOffset = uint32_t(Out.size());
  Out.append(Central);
  if (Zip.BeforeEnd) Out.append(Zip.BeforeEnd(CentralOffset, uint32_t(Central.size())));
  Put32(Out, 0x06054b50);
  Put16(Out, 0);
  Put16(Out, 0);
  const uint16_t Count = Zip.EndCount.value_or(uint16_t(Zip.Entries.size()));
  Put16(Out, Count);
  Put16(Out, Count);
  Put32(Out, Zip.EndSize.value_or(uint32_t(Central.size())));
  Put32(Out, Zip.EndOffset.value_or(CentralOffset));
  Put16(Out, uint32_t(Zip.Comment.size()));
  Out.append(Zip.Comment);
  return Out;
}

}  // namespace mozaro::test
