// The catalogue of the program's windows by name: what the language file is generated from.
#pragma once

#include "app/lang/LanguageTable.h"

#include <vector>

namespace mozaro::app {

/// Every window whose texts the language file carries, in the file's order.
const std::vector<TWindowEntry>& WindowCatalogue();

}  // namespace mozaro::app
