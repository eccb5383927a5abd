// The message table: every message, progress caption and status text of the windows, by key.
#pragma once

#include <QString>
#include <QStringView>

#include <span>

namespace mozaro::app {

/// One entry of the message table: its key, the language-file section that translates it and the
/// built-in (Russian) text.
struct TMessageEntry {
  const char16_t* Key;
  const char16_t* Section;
  const char16_t* Default;
};

/// The table in its designed order.
std::span<const TMessageEntry> MessageEntries();

/// The current text of Key: the translation loaded last, else the built-in text. An unknown key
/// gives the key itself, so a typo shows up on screen instead of an empty box.
QString Msg(QStringView Key);

/// Replaces the current text of a known key (unknown keys are ignored).
void SetMsg(QStringView Key, const QString& Text);

/// Puts every entry back to its built-in text.
void ResetMessages();

/// A message that is a prefix followed by a value ("Проект: " + name): the trimmed prefix and the
/// value joined with one blank, so built-in and translated prefixes read the same.
QString MsgWith(QStringView Key, const QString& Value);

}  // namespace mozaro::app
