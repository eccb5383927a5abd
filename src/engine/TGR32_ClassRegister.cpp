/*
 * Keeps two maps from name to factory, one for layer classes and one for page classes, inside a
 * single function-local object. Registering stores or replaces a factory under its name. A lookup
 * converts a Qt string to UTF-8 and returns a pointer into the map, or null. The name lists come
 * out in the maps' sorted order.
 */
#include "engine/TGR32_ClassRegister.h"

#include <map>

#include <QString>

#include "engine/LayerClasses.h"
#include "engine/TGR32_CorePage.h"

namespace mozaro {

namespace {

struct TRegisters {
  std::map<std::string, TGR32_ClassRegister::TLayerFactory, std::less<>> Layers;
  std::map<std::string, TGR32_ClassRegister::TPageFactory, std::less<>> Pages;
};

TRegisters& Registers() {
  // The object is made on first use, so registration works whatever the order of static
  // initialisation.
  static TRegisters R;
  return R;
}

template <typename M>
const typename M::mapped_type* Find(const M& Map, QStringView Name) {
  // Names compare byte for byte after UTF-8 conversion. The returned pointer points into the map
  // and must not be kept across Clear.
  const auto It = Map.find(Name.toUtf8().toStdString());
  return It == Map.end() ? nullptr : &It->second;
}

template <typename M>
std::vector<std::string> Names(const M& Map) {
  std::vector<std::string> Result;
  for (const auto& [Name, Factory] : Map) Result.push_back(Name);
  return Result;
}

}  // namespace

void TGR32_ClassRegister::RegisterLayerClass(std::string_view ClassName, TLayerFactory Factory) {
  Registers().Layers[std::string(ClassName)] = std::move(Factory);
}

void TGR32_ClassRegister::RegisterPageClass(std::string_view ClassName, TPageFactory Factory) {
  Registers().Pages[std::string(ClassName)] = std::move(Factory);
}

const TGR32_ClassRegister::TLayerFactory* TGR32_ClassRegister::FindLayerClass(QStringView ClassName) {
  return Find(Registers().Layers, ClassName);
}

const TGR32_ClassRegister::TPageFactory* TGR32_ClassRegister::FindPageClass(QStringView ClassName) {
  return Find(Registers().Pages, ClassName);
}

std::vector<std::string> TGR32_ClassRegister::LayerClassNames() { return Names(Registers().Layers); }
std::vector<std::string> TGR32_ClassRegister::PageClassNames() { return Names(Registers().Pages); }

void TGR32_ClassRegister::Clear() {
  Registers().Layers.clear();
  Registers().Pages.clear();
}

void RegisterEngineClasses() {
  // Calling this again only overwrites the same entries with equal factories.
  TGR32_ClassRegister::RegisterPageClass<TGR32_CorePage>();
  RegisterLayerClasses();
}

}  // namespace mozaro
