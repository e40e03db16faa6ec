#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shelvora {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// "a=1&b=2" with names and values percent-encoded (UTF-8), as forms and queries send them.
std::string encodeFormFields(const FormFields& fields);
// The pairs of a query or form body, percent-decoded ("+" is a blank), in the order sent.
FormFields parseFormFields(std::string_view text);
// Every value given for the name.
std::vector<std::string> formValues(const FormFields& fields, std::string_view name);
// Unpadded base64url (RFC 4648).
std::string base64UrlNoPadding(std::string_view bytes);

}  // namespace shelvora
