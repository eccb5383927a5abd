// The window test harness: a sandboxed home for each test binary, the application object and the
// class registers, helpers to find controls by object name and to drive modal windows.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace mozaro::test {

/// Points HOME, the XDG folders and TMPDIR into a fresh folder for the life of the object and
/// sets MOZARO_NO_REGISTER, MOZARO_TEST and (unless set) MOZARO_DATA to the source data folder.
/// Create one before QApplication (QTEST_MAIN does that through AppTestMain below).
class TAppSandbox {
 public:
  TAppSandbox();
  QString Root() const { return FDir.path(); }
  QString Home() const { return FDir.path() + QStringLiteral("/home"); }
  QString Work() const { return FDir.path() + QStringLiteral("/work"); }

 private:
  QTemporaryDir FDir;
};

}  // namespace mozaro::test
