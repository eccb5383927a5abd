// The register of filter classes, by exact class name.
#pragma once

#include <QStringView>

#include <memory>
#include <string_view>
#include <vector>

namespace mozaro {

class TGR32_CoreFilter;

/// One registered filter class: its stored name and how to make a free-standing instance
/// with default parameters.
struct TGR32_FilterClass {
  std::string_view Name;
  std::unique_ptr<TGR32_CoreFilter> (*Create)() = nullptr;
};

/// The registered classes in registration order. Empty until the filter library's
/// RegisterFilterClasses() runs (called by main() of the app, the CLI and the tests).
const std::vector<TGR32_FilterClass>& FilterClasses();
/// Appends Class; a name that is already registered is left as it was (so registering
/// twice is harmless). Not thread-safe: call at start-up.
void RegisterFilterClass(const TGR32_FilterClass& Class);
/// The first class whose name equals Name exactly (case counts), or null.
const TGR32_FilterClass* FindFilterClass(QStringView Name);

}  // namespace mozaro
