// Registration of the filter classes.
#pragma once

namespace mozaro {

/// Fills the filter class register in the order the filter browser lists them. Called by
/// main() of the app, the CLI and the tests; calling it again changes nothing.
void RegisterFilterClasses();

}  // namespace mozaro
