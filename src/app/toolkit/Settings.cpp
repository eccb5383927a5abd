// The editor's settings over QSettings (INI file in the user's configuration folder).
#include "app/toolkit/Settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>
#include <utility>

#include "startup/MozaroStartup.h"

namespace mozaro::app {

namespace {

std::atomic<bool> WriteFailureReported{false};

/// Company and program from "Company\Program"; a key without a backslash names the program of
/// our company.
std::pair<QString, QString> SplitKey(const QString& SubKey) {
  const qsizetype Slash = SubKey.indexOf(QLatin1Char('\\'));
  if (Slash < 0) return {QString::fromLatin1(CompanyName), SubKey};
  return {SubKey.left(Slash), SubKey.mid(Slash + 1)};
}

/// $XDG_CONFIG_HOME/Company/Program.conf: Qt's own name for a user-scope INI file would end in
/// ".ini"; the native one (".conf") is the same format under the documented name.
QString SettingsFile(const QString& Company, const QString& Program) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + Company +
         QLatin1Char('/') + Program + QStringLiteral(".conf");
}

}  // namespace

QString SettingsKey() { return QString::fromLatin1(CompanyName) + QLatin1Char('\\') + QString::fromLatin1(ProgramName); }

QString SettingsFileName(const QString& SubKey) {
  const auto [Company, Program] = SplitKey(SubKey);
  return SettingsFile(Company, Program);
}

QString RegReadString(const QString& SubKey, const QString& ValueName, const QString& Default) {
  const auto [Company, Program] = SplitKey(SubKey);
  if (Company.isEmpty() || Program.isEmpty() || ValueName.isEmpty()) return Default;
  // QSettings only reads on construction and writes back only what was changed, so a read leaves
  // no file behind; the file-existence check skips even the attempt.
  const QString File = SettingsFile(Company, Program);
  if (!QFileInfo::exists(File)) return Default;
  // A malformed line costs only its own keys: Qt reads the rest of the file and flags the format
  // error, which must not turn every setting into its default.
  QSettings Settings(File, QSettings::IniFormat);
  if (Settings.status() == QSettings::AccessError) return Default;
  const QVariant Value = Settings.value(ValueName);
  if (!Value.isValid() || !Value.canConvert<QString>()) return Default;
  return Value.toString();
}

QString RegReadString(const QString& ValueName, const QString& Default) {
  return RegReadString(SettingsKey(), ValueName, Default);
}

bool RegWriteString(const QString& SubKey, const QString& ValueName, const QString& Value) {
  const auto [Company, Program] = SplitKey(SubKey);
  bool Ok = !Company.isEmpty() && !Program.isEmpty() && !ValueName.isEmpty();
  QString FileName;
  if (Ok) {
    FileName = SettingsFile(Company, Program);
    QSettings Settings(FileName, QSettings::IniFormat);
    Settings.setValue(ValueName, Value);
    Settings.sync();
    Ok = Settings.status() == QSettings::NoError && Settings.isWritable();
  }
  if (Ok) {
    WriteFailureReported = false;
  } else if (!WriteFailureReported.exchange(true)) {
    qWarning("Settings: could not write \"%s\" to %s", qUtf8Printable(ValueName),
             FileName.isEmpty() ? "the settings file" : qUtf8Printable(FileName));
  }
  return Ok;
}

bool RegWriteString(const QString& ValueName, const QString& Value) {
  return RegWriteString(SettingsKey(), ValueName, Value);
}

}  // namespace mozaro::app
