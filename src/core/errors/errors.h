#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "core/errors/refusal.h"

namespace shelvora {

// Text that does not have the expected shape (bad JSON, wrong JSON type).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation called in a state that does not allow it (a refused library, a closed store).
// The message is the English sentence; a coded one also carries its code and named values, which
// screens render in their language.
class StateError : public std::runtime_error, public Refusal {
public:
    using std::runtime_error::runtime_error;
    StateError(std::string code, RefusalValues values, const std::string& english)
        : std::runtime_error(english), Refusal(std::move(code), std::move(values)) {}
};

}  // namespace shelvora
