#pragma once

#include <exception>
#include <string>

namespace shelvora {

// One safe support-log line for any failure: a stable type name, ": " and the message cut before
// any SQL statement or bound-argument marker, quoted values replaced by "[value]", at most 400
// characters. Never throws.
std::string qualityDiagnosticCause(const std::exception_ptr& error);
std::string qualityDiagnosticCause(const std::exception& error);

}  // namespace shelvora
