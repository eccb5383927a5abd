/*
 * Keeps the register of filter classes in a function-local static list, built on first use;
 * registration ignores classes without a name or creator and names already present, and lookup
 * returns the first exact match.
 */
#include "components/TGR32_FilterRegister.h"

#include <QString>

namespace mozaro {

namespace {
std::vector<TGR32_FilterClass>& Classes() {
  static std::vector<TGR32_FilterClass> List;
  return List;
}
}  // namespace

const std::vector<TGR32_FilterClass>& FilterClasses() { return Classes(); }

void RegisterFilterClass(const TGR32_FilterClass& Class) {
  if (!Class.Create || Class.Name.empty()) return;
  for (const TGR32_FilterClass& C : Classes())
    if (C.Name == Class.Name) return;
  Classes().push_back(Class);
}

const TGR32_FilterClass* FindFilterClass(QStringView Name) {
  for (const TGR32_FilterClass& C : Classes())
    if (QLatin1StringView(C.Name.data(), qsizetype(C.Name.size())) == Name) return &C;
  return nullptr;
}

}  // namespace mozaro
