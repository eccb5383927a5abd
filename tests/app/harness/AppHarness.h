// The window test harness: a sandboxed home for each test binary, the application object and the
// class registers, helpers to find controls by object name and to drive modal windows.
#pragma once

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include "harness/ModalDriver.h"
#include "harness/Screenshot.h"

namespace mozaro::test {

/// Points HOME, the XDG folders and TMPDIR into a fresh folder for the life of the object and
/// sets MOZARO_NO_REGISTER, MOZARO_TEST and (unless set) MOZARO_DATA to the source data folder.
/// Create one before QApplication (MOZARO_APP_TEST_MAIN does that).
class TAppSandbox {
 public:
  TAppSandbox();
  QString Root() const { return FDir.path(); }
  QString Home() const { return FDir.path() + QStringLiteral("/home"); }
  QString Work() const { return FDir.path() + QStringLiteral("/work"); }

 private:
  QTemporaryDir FDir;
};

/// The application object of the editor's tests. Like the program's own, it keeps exceptions from
/// crossing Qt's event loop: one thrown by a slot or an event handler is caught, logged and
/// remembered here (the program shows its error report instead), so a test can check it.
class TTestApplication : public QApplication {
 public:
  TTestApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* Receiver, QEvent* Event) override;

  /// Messages of the exceptions caught since the last call, oldest first; clears the list.
  QStringList TakeExceptions();

 private:
  QStringList FExceptions;
};

/// The running TTestApplication (null under a plain QApplication).
TTestApplication* TestApp();

}  // namespace mozaro::test

/// main() of a window test: the sandbox, the test application and the class registers, then QtTest.
#define MOZARO_APP_TEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {                     \
    mozaro::test::TAppSandbox Sandbox;                  \
    mozaro::test::TTestApplication App(argc, argv);     \
    mozaro::test::StartEngine();                        \
    TestClass Test;                                     \
    return QTest::qExec(&Test, argc, argv);             \
  }

namespace mozaro::test {
/// Fills the engine's class registers and program names once (MozaroStartup).
void StartEngine();
}  // namespace mozaro::test
