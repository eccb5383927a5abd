// Text layers draw through Qt's font engine, which needs a QGuiApplication (offscreen in tests).
// A test binary that draws text registers this environment once:
//   [[maybe_unused]] auto* const Gui = ::testing::AddGlobalTestEnvironment(new mozaro::test::TGuiEnvironment);
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace mozaro::test {

class TGuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "mozaro_tests";
    static char* Argv[] = {Name, nullptr};
    static QGuiApplication* App = new QGuiApplication(Argc, Argv);
    static_cast<void>(App);
  }
};

}  // namespace mozaro::test
