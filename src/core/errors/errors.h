#pragma once

#include <stdexcept>

namespace shelvora {

// Text that does not have the expected shape (bad JSON, wrong JSON type).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation called in a state that does not allow it (a refused library, a closed store).
// The message is a sentence that screens show as it is.
class StateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace shelvora
