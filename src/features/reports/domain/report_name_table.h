#pragma once

#include <span>
#include <string_view>

namespace shelvora::report_names {

// One text of the report catalogue with its Bengali and Arabic forms.
struct Translation {
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;
};

// Every report name, category, column, filter, option and figure label the catalogue and the
// local runner show, once each.
std::span<const Translation> translations();

}  // namespace shelvora::report_names
