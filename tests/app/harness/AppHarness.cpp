// The window test harness.
#include "harness/AppHarness.h"

#include <QDir>

#include <exception>

#include "startup/MozaroStartup.h"

namespace mozaro::test {

// QTemporaryDir fills in the X's and deletes the whole tree when the sandbox is destroyed.
TAppSandbox::TAppSandbox() : FDir(QDir::tempPath() + QStringLiteral("/mozaro-app-test-XXXXXX")) {
  const QString Root = FDir.path();
  for (const char* Sub : {"home", "config", "data", "cache", "runtime", "tmp", "work"}) {
    QDir().mkpath(Root + QLatin1Char('/') + QLatin1String(Sub));
  }
  // The runtime folder is made owner-only, because Qt warns about a runtime folder with wider
  // permissions.
  QFile::setPermissions(Root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("HOME", QFile::encodeName(Root + QStringLiteral("/home")));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(Root + QStringLiteral("/config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(Root + QStringLiteral("/data")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(Root + QStringLiteral("/cache")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Root + QStringLiteral("/runtime")));
  qputenv("TMPDIR", QFile::encodeName(Root + QStringLiteral("/tmp")));
  qputenv("MOZARO_NO_REGISTER", "1");
  qputenv("MOZARO_TEST", "1");
  // A value the caller already set is kept, so a run can point at another data folder or at a real
  // display.
  if (qEnvironmentVariableIsEmpty("MOZARO_DATA")) qputenv("MOZARO_DATA", MOZARO_DATA_DIR);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool TTestApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& E) {
    FExceptions << QString::fromUtf8(E.what());
  } catch (...) {
    FExceptions << QStringLiteral("unknown exception");
  }
  // back() is the message that one of the two catch blocks just appended.
  qWarning("Exception caught by the test application: %s", qUtf8Printable(FExceptions.back()));
  // Returning false reports the event as unhandled instead of letting the exception reach the
  // event loop.
  return false;
}

// The list is handed over and replaced by an empty one in a single step.
QStringList TTestApplication::TakeExceptions() { return std::exchange(FExceptions, {}); }

// The result is null when there is no application object or it is of another class.
TTestApplication* TestApp() { return dynamic_cast<TTestApplication*>(QCoreApplication::instance()); }

void StartEngine() { mozaro::MozaroStartup(); }

}  // namespace mozaro::test
