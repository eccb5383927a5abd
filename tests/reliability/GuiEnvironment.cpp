// Text layers draw through Qt's font engine, which needs a QGuiApplication (offscreen here).
#include <gtest/gtest.h>

#include <QGuiApplication>

namespace mozaro::test {
namespace {

class TGuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int Argc = 1;
    static char Name[] = "reliability_tests";
    static char* Argv[] = {Name, nullptr};
    static QGuiApplication* App = new QGuiApplication(Argc, Argv);
    static_cast<void>(App);
  }
};

[[maybe_unused]] ::testing::Environment* const GuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

}  // namespace
}  // namespace mozaro::test
