// What reaches the program from outside besides documents: the maker's update file and the line a
// later start hands over to the running editor. Both are read strictly; anything else gives nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace mozaro {

/// What the update file offers.
struct TUpdateOffer {
  int Major = 0;
  int Minor = 0;
  QString Version;      ///< line 1 without surrounding blanks: "3.18"
  QStringList Changes;  ///< lines 3 and later, each without surrounding blanks
  /// Newer than version Major.Minor.
  bool NewerThan(int OwnMajor, int OwnMinor) const {
    return Major > OwnMajor || (Major == OwnMajor && Minor > OwnMinor);
  }
};

/// Reads an update file: UTF-8 text, lines ended by LF or CR LF. Line 1 must be the version alone
/// (decimal digits, ".", decimal digits, blanks around allowed); anything else — a byte-order mark,
/// HTML, a number with a sign or exponent, a missing minor part — gives nothing.
std::optional<TUpdateOffer> ParseUpdateFile(const QByteArray& Data);

/// Longest hand-over message, its ending line feed included.
inline constexpr qsizetype MaxHandOverMessage = 64 * 1024;

/// The document a hand-over message names: one UTF-8 line ended by a line feed holding an absolute
/// path; nothing for a message that is longer than MaxHandOverMessage, not ended, not UTF-8, holds a
/// NUL or a second line, or names a relative path. Whether the file exists is the caller's check.
std::optional<QString> ParseHandOverMessage(const QByteArray& Message);

}  // namespace mozaro
