// Reading and writing a component's own tag file (shapes, curves, gradients).
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringView>

#include "storage/SonFile.h"
#include "storage/SonValue.h"
#include "storage/TSonTag.h"

namespace mozaro {

/// Reads FileName (root RootName, settings-file size cap) into Root and checks that it loads into a
/// fresh T without a conversion error, so that the caller can apply it knowing it will not stop halfway.
/// False when the file is missing, malformed, of another writer or holds a bad value.
template <typename T>
[[nodiscard]] bool ReadComponentFile(const QString& FileName, QStringView RootName, TSonTag& Root) {
  TSonLimits Limits;
  Limits.MaxBytes = SonMaxSettingsBytes;
  if (!LoadSonFile(FileName, RootName.toString(), Root, nullptr, Limits)) return false;
  try {
    T Scratch;
    Scratch.LoadSonTags(Root);
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

/// Writes Root to FileName atomically, making its folder first. False for an empty name or any failure.
[[nodiscard]] inline bool WriteComponentFile(const QString& FileName, const TSonTag& Root) {
  if (FileName.isEmpty() || !QDir().mkpath(QFileInfo(FileName).absolutePath())) return false;
  return SaveSonFile(FileName, Root);
}

}  // namespace mozaro
