#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// What a screen shows when the store or a library underneath failed in a way no sentence of ours
// describes (an engine error, malformed stored JSON, a file-system error, memory).
inline constexpr const char* kUnexpectedFailureText = "Something went wrong. Please try again.";

// True for failures whose text is written by the database engine, the JSON reader or the
// standard library rather than by this program: their text names tables, columns, offsets or
// paths and is never shown.
bool isTechnicalFailure(const std::exception& error);

// The text a caller may show for `error`: the program's own refusals as they are (a long echo
// already cut by the refusal), any technical failure written to the support log under `source`
// and replaced by `fallback`.
std::string callerFailureText(const std::exception& error, std::string_view source,
                              std::string_view fallback = kUnexpectedFailureText);
std::string callerFailureText(const std::exception_ptr& failure, std::string_view source,
                              std::string_view fallback = kUnexpectedFailureText);

// The same text said in `language`: a coded refusal through the message catalogue with its
// values, an uncoded one looked up by its English sentence; a sentence the catalogue does not know
// is shown as it is and written once to the support log as untranslated. English reads exactly as
// callerFailureText.
std::string localizedFailureText(AppLanguage language, const std::exception& error, std::string_view source);
std::string localizedFailureText(AppLanguage language, const std::exception_ptr& failure, std::string_view source);

// The stable code a refusal carries, if any (for ServiceResult.errorCode of a local failure).
std::optional<std::string> refusalCodeOf(const std::exception& error);

// Refuses an argument the way every service does: std::invalid_argument with
// "Invalid argument (name): message: value", the value echoed at most 80 characters.
[[noreturn]] void refuseArgument(std::string_view name, std::string_view message, std::string_view value);

}  // namespace shelvora
