#pragma once

#include <stdexcept>

namespace shelvora::print_labels {

// A label template, page layout or printer profile file that is not one, or an export that cannot
// be written; the message is the fixed English text the caller logs ("Invalid label template
// package", "Template image resource too large", ...).
class LabelFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored or imported map whose part has the wrong kind (a canvas that is a list, ...): nothing
// can be read from it.
class LabelShapeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace shelvora::print_labels
