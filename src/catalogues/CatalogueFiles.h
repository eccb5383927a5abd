// Where the catalogue and settings files live in the data folders, and how they are read and written.
#pragma once

#include "storage/SonFile.h"

#include <QString>
#include <QStringView>

namespace mozaro {

class TSonTag;

/// The shipped language folder, relative to a data folder.
inline constexpr QStringView DefaultLanguageFolder = u"Language/Eng";
/// Page presets and print presets, inside a language folder.
inline constexpr QStringView PresetFileName = u"Preset.son";
inline constexpr QStringView PrintPresetFileName = u"PrintPreset.son";
/// Recent projects and the editor's settings, relative to a data folder.
inline constexpr QStringView ProjectsFileName = u"Config/Projects.son";
inline constexpr QStringView EnvFileName = u"Config/Env.son";

/// Language folder + "/" + file name, e.g. "Language/Eng/Preset.son".
QString LanguageFileName(QStringView FileName, QStringView LanguageFolder = DefaultLanguageFolder);

/// The reader's caps for settings and catalogue files (16 MiB).
TSonLimits SettingsSonLimits();

/// Writes a catalogue tree atomically, making the target's folders first. On failure the old file is
/// untouched and Error (when given) holds the reason.
[[nodiscard]] bool SaveCatalogueFile(const QString& Path, const TSonTag& Root, QString* Error = nullptr);

/// The user's editable copy of a catalogue file named relative to a data folder: copied from the base
/// data folder into the user's folder when missing there (an empty file counts as missing), then located
/// in the user's folder whether or not the copy succeeded. What the editor opens at start-up.
QString UserCatalogueFile(const QString& RelativeName);

/// A catalogue file to read without writing anything: the user's copy when there is one, else the
/// shipped one; empty when neither exists. What a command-line tool reads.
QString FindCatalogueFile(const QString& RelativeName);

}  // namespace mozaro
