#pragma once
// Errors that a bridge call raises to the facade that made it.
//
// BridgeError covers an answer or callback text that is missing or not a map; its
// subclass ConversionError covers a value that cannot be turned into the type a facade
// asked for. Facades let both reach their caller; the engine catches what leaves a
// callback entry and writes it to the error log.

#include <stdexcept>
#include <string>

namespace bridge {

class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ConversionError : public BridgeError {
 public:
  using BridgeError::BridgeError;
};

}  // namespace bridge
