// The editor's settings: string values under the user's settings key (Tessaly/Mozaro).
#pragma once

#include <QString>

namespace mozaro::app {

/// The settings key: company name and program word joined by a backslash, as the value names'
/// owners know it ("Tessaly\Mozaro"). It maps to $XDG_CONFIG_HOME/Tessaly/Mozaro.conf.
QString SettingsKey();

/// The file holding the values of SubKey: $XDG_CONFIG_HOME/Company/Program.conf (INI format).
QString SettingsFileName(const QString& SubKey);

/// The value ValueName under SubKey (company "\" program), or Default when the settings file, the
/// key or the value is missing or unreadable. Reading never creates a file or folder.
QString RegReadString(const QString& SubKey, const QString& ValueName, const QString& Default);
/// The same under the program's own key.
QString RegReadString(const QString& ValueName, const QString& Default);

/// Writes Value under SubKey, creating the file and its folder when missing. False when the value
/// could not be stored; the first failure after a success (or at start) is logged as a warning,
/// so a read-only settings folder is reported without flooding the log.
bool RegWriteString(const QString& SubKey, const QString& ValueName, const QString& Value);
/// The same under the program's own key.
bool RegWriteString(const QString& ValueName, const QString& Value);

}  // namespace mozaro::app
