#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The lists of values the store keeps as short English words or keys ("available", "book",
// "normal", "card_scan"). Screens never show those words themselves: each list has one table of
// the names a librarian reads, in every catalogue language.
enum class StoredVocabulary {
    CopyStatus,
    MaterialType,
    Frequency,
    Priority,
    VisitMethod,
    NotificationChannel,
    NotificationEvent,
    LabelListSource,
    LabelListStatus,
    ChartCategory,
};

// The shown name of a stored value, matched without regard to letter case, blanks, "_" or "-";
// none when the list does not hold it.
std::optional<std::string_view> knownStoredValueName(StoredVocabulary vocabulary, std::string_view stored,
                                                     AppLanguage language);

// The shown name of a stored value; an unknown value is shown as stored (trimmed) and noted once
// in the support log, so a missing name is found without flooding the log.
std::string storedValueName(StoredVocabulary vocabulary, std::string_view stored, AppLanguage language);

// How a stored value is compared: small letters and digits only ("Bi-Weekly" -> "biweekly").
std::string storedValueKey(std::string_view stored);

}  // namespace shelvora
