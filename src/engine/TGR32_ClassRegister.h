// Registers of page and layer classes by their exact class names, as stored in project files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QStringView>

namespace mozaro {

class TCustomLayer;
class TGR32_CorePage;
class TGR32_LayerCollection;
class TGR32_PageCollection;

/// Process-wide registers of the page and layer classes that files may name. Filled by explicit
/// calls (RegisterEngineClasses) from main() of the app, the CLI and the tests, never by static
/// initialisers. Registering a name again replaces its factory.
class TGR32_ClassRegister {
 public:
  /// Makes a layer of one class for a page's list (the list puts it on top itself).
  using TLayerFactory = std::function<std::unique_ptr<TCustomLayer>(TGR32_LayerCollection& Collection)>;
  /// Makes a page of one class for a collection (the collection adds it itself).
  using TPageFactory = std::function<std::unique_ptr<TGR32_CorePage>(TGR32_PageCollection& Collection)>;

  static void RegisterLayerClass(std::string_view ClassName, TLayerFactory Factory);
  /// T is constructed from a TGR32_LayerCollection* and named by T::StaticClassName.
  template <typename T>
  static void RegisterLayerClass() {
    RegisterLayerClass(T::StaticClassName, [](TGR32_LayerCollection& Collection) -> std::unique_ptr<TCustomLayer> {
      return std::make_unique<T>(&Collection);
    });
  }
  static void RegisterPageClass(std::string_view ClassName, TPageFactory Factory);
  template <typename T>
  static void RegisterPageClass() {
    RegisterPageClass(T::StaticClassName, [](TGR32_PageCollection& Collection) -> std::unique_ptr<TGR32_CorePage> {
      return std::make_unique<T>(&Collection);
    });
  }

  /// Null when the name is not registered (names compare exactly).
  static const TLayerFactory* FindLayerClass(QStringView ClassName);
  static const TPageFactory* FindPageClass(QStringView ClassName);
  static std::vector<std::string> LayerClassNames();
  static std::vector<std::string> PageClassNames();
  /// Empties both registers (tests).
  static void Clear();
};

/// Registers the engine's page class and its layer classes. Safe to call more than once.
void RegisterEngineClasses();

}  // namespace mozaro
