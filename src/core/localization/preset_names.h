#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// Member types and membership plans made from a built-in preset keep their English default name
// in the database; these show that name in the user's language until somebody renames the record.

// `templateKey` is the member type's template key ("blank" for a record without one), compared
// as stored; `name` is the stored name.
std::string localizedMemberTypeName(std::string_view name, std::string_view templateKey,
                                    AppLanguage language);

// `templateKey` is the plan's template key, if any; spaces around it are ignored.
std::string localizedMembershipPlanName(std::string_view name,
                                        const std::optional<std::string>& templateKey,
                                        AppLanguage language);

// Whether a preset member type still carries its preset code: the template key in upper case.
bool isPresetMemberTypeCode(std::string_view code, std::string_view templateKey);

}  // namespace shelvora
