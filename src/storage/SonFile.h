// Reading and writing tag trees as UTF-8 XML files (.son).
#pragma once

#include "storage/TSonTag.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace mozaro {

// The file form. One element per tag, the document element being the root tag:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <t n="TGR32_QvoProjectView">
//     <t n="ActivePage" v="Page 1"/>
//     <t n="Pages">...</t>
//   </t>
//
// "n" is the name (required), "v" the value (absent = empty), children in order. Whitespace
// between elements is ignored; comments are skipped. Anything else is refused: other elements or
// attributes, non-blank text, CDATA with content, processing instructions, a DTD (so no entities),
// an encoding other than UTF-8 (a UTF-8 byte-order mark is fine), malformed or over-long input.
//
// Escaping. XML keeps tabs and line breaks in attributes as character references, but cannot
// hold at all: U+0000..U+001F other than tab, LF and CR; U+FFFE, U+FFFF; unpaired surrogates.
// When the name or the value of a tag holds any of those, the writer adds e="1" and writes both
// the name and the value escaped: "\" becomes "\\" and each such UTF-16 unit becomes "\uXXXX"
// (4 upper-case hex digits). With e="1" the reader turns "\\" and "\uXXXX" (either case) back
// and refuses any other backslash sequence; without it every character is taken literally, so
// ordinary values (paths with backslashes included) are stored as they are. Every QString
// therefore round-trips exactly: blanks, CR, LF, tabs, NULs, lone surrogates.

/// Caps of the reader, also applied by the writer so that it never writes a file that cannot
/// be read back.
struct TSonLimits {
  int64_t MaxBytes = 64 * 1024 * 1024;  // whole file, in bytes
  int MaxDepth = 64;                    // tag levels, the root counting as 1
  int64_t MaxNodes = 2'000'000;         // tags, the root included
};

/// The smaller size cap of settings and language files.
inline constexpr int64_t SonMaxSettingsBytes = 16 * 1024 * 1024;

/// Parses a whole tag file. On success Root holds the tree; on any failure Root is unchanged,
/// the result is false and Error (when given) says why.
[[nodiscard]] bool LoadSonBytes(const QByteArray& Bytes, TSonTag& Root, QString* Error = nullptr,
                                const TSonLimits& Limits = {});

/// Reads a regular file (FIFOs, devices and folders are refused without blocking) of at most
/// Limits.MaxBytes bytes, then parses it as LoadSonBytes does.
[[nodiscard]] bool LoadSonFile(const QString& Path, TSonTag& Root, QString* Error = nullptr,
                               const TSonLimits& Limits = {});

/// As above, and refuses a file whose root tag is not named ExpectedRootName: a file's root
/// names its writer.
[[nodiscard]] bool LoadSonFile(const QString& Path, const QString& ExpectedRootName, TSonTag& Root,
                               QString* Error = nullptr, const TSonLimits& Limits = {});

/// The file form of a tree. False when the tree exceeds the limits.
[[nodiscard]] bool SaveSonBytes(const TSonTag& Root, QByteArray& Bytes, QString* Error = nullptr,
                                const TSonLimits& Limits = {});

/// Writes the tree atomically: a temporary file in the target's folder, synced, then renamed
/// over the target. On failure the result is false, Error holds the system's reason and the old
/// file (if any) is untouched.
[[nodiscard]] bool SaveSonFile(const QString& Path, const TSonTag& Root, QString* Error = nullptr,
                               const TSonLimits& Limits = {});

}  // namespace mozaro
