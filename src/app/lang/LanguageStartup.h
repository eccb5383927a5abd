// Choosing and applying the language at start-up: the language file, the message table, the engine's texts.
#pragma once

#include <QString>

class QWidget;

namespace mozaro {
class TQvo_Lang;
}

namespace mozaro::app {

/// Fills the data-folder manager: the base folder is $MOZARO_DATA when set, else the installed data
/// folder, else (in a build tree) the source tree's data/; the user's folder as usual.
void SetupDataFolders();

/// Puts every message of the table back to its built-in text, then replaces those that Lang's "Strings"
/// (or, for the later keys, "Version_30") holds, and hands the engine its texts (ApplyEngineTexts).
void LoadMessages(const TQvo_Lang& Lang);

/// The engine's own texts from the message table: the name of a project never saved and the hints over
/// locked layers.
void ApplyEngineTexts();

/// The full path of the shipped language file over the base data folders; empty when there is none.
QString LanguageFilePath();

/// The box shown when the language file cannot be read: "Error parse file "Language.son"" under
/// "System error". Modal; object name "WLanguageError".
void ShowLanguageError(QWidget* Parent);

/// Start-up step: reads the language file into the program-wide language. When it cannot be read the
/// error box is shown (unless ShowError is false) and the built-in texts stay; a language read earlier
/// stays in use. Then the message table and the engine's texts are loaded. True when the file was read.
bool InitLanguage(QWidget* Parent, bool ShowError = true);

}  // namespace mozaro::app
