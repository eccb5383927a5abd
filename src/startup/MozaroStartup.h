// The start-up sequence every host of the engine runs once: class registers and program names.
#pragma once

namespace mozaro {

/// Organisation and application names under which settings, user data and temp folders live.
inline constexpr const char* CompanyName = "Tessaly";
inline constexpr const char* ProgramName = "Mozaro";

/// Fills every class register in the documented order (raster resamplers and kernels, layers and
/// pages, filters, shape builders) and sets the organisation and application names of the running
/// QCoreApplication (when there is one). Calling it again does nothing more. The undo history is
/// left to each host: the editor switches it on, the CLI keeps it off.
void MozaroStartup();

}  // namespace mozaro
