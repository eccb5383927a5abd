// The engine's exception type.
#pragma once

#include <stdexcept>
#include <string>

namespace mozaro {

/// Raised for engine faults; the message is the designed text, shown to the user as is.
class EGR32_QvoException : public std::runtime_error {
 public:
  explicit EGR32_QvoException(const std::string& Message) : std::runtime_error(Message) {}
};

}  // namespace mozaro
