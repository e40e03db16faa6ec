#include "core/services/caller_failure_text.h"

#include <filesystem>
#include <mutex>
#include <unordered_set>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/refusal.h"
#include "core/localization/refusal_catalogue.h"
#include "core/localization/service_message_localizer.h"
#include "core/services/storage_failure.h"
#include "core/utils/support_logger.h"
#include "core/utils/text_shape.h"

namespace shelvora {

bool isTechnicalFailure(const std::exception& error) {
    // std::invalid_argument is how services refuse arguments, so only the standard library's own
    // logic errors from out-of-range reads count here.
    return dynamic_cast<const sqlite::SqliteError*>(&error) != nullptr ||
           dynamic_cast<const nlohmann::json::exception*>(&error) != nullptr ||
           dynamic_cast<const std::system_error*>(&error) != nullptr ||  // also filesystem_error, ios failure
           dynamic_cast<const std::bad_alloc*>(&error) != nullptr ||
           dynamic_cast<const std::bad_cast*>(&error) != nullptr ||
           dynamic_cast<const std::out_of_range*>(&error) != nullptr ||
           dynamic_cast<const std::length_error*>(&error) != nullptr;
}

std::string callerFailureText(const std::exception& error, std::string_view source, std::string_view fallback) {
    // A full disk is the one technical failure the librarian can mend, so it is said as such.
    if (isDiskFull(error)) {
        SupportLogger::error(source, "disk full", error.what());
        return kDatabaseDiskFullText;
    }
    if (!isTechnicalFailure(error)) return error.what();
    SupportLogger::error(source, "technical failure", error.what());
    return std::string(fallback);
}

namespace {

// The text `describe` gives the failure's exception; `fallback` for no failure or one that is no
// std::exception (logged as technical).
template <typename Describe>
std::string rethrownFailureText(const std::exception_ptr& failure, std::string_view source, Describe describe,
                                const std::string& fallback) {
    if (!failure) return fallback;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return describe(error);
    } catch (...) {
        SupportLogger::error(source, "technical failure", "non-standard exception");
        return fallback;
    }
}

}  // namespace

std::string callerFailureText(const std::exception_ptr& failure, std::string_view source, std::string_view fallback) {
    return rethrownFailureText(
        failure, source, [&](const std::exception& error) { return callerFailureText(error, source, fallback); },
        std::string(fallback));
}

namespace {

// Each sentence the catalogue lacks is logged once per run; past the cap only the count grows, so a
// sentence built from values cannot fill memory.
constexpr std::size_t kUntranslatedLogCap = 2000;

void noteUntranslated(std::string_view source, const std::string& sentence) {
    static std::mutex guard;
    static std::unordered_set<std::string> logged;
    {
        const std::lock_guard lock(guard);
        if (logged.size() >= kUntranslatedLogCap || !logged.insert(sentence).second) return;
    }
    SupportLogger::log(std::string(source) + ": untranslated message: " + sentence);
}

}  // namespace

std::optional<std::string> refusalCodeOf(const std::exception& error) {
    const auto* refusal = dynamic_cast<const Refusal*>(&error);
    if (refusal == nullptr || refusal->refusalCode().empty()) return std::nullopt;
    return refusal->refusalCode();
}

std::string localizedFailureText(AppLanguage language, const std::exception& error, std::string_view source) {
    if (isDiskFull(error)) {
        SupportLogger::error(source, "disk full", error.what());
        return refusalText(language, RefusalCode::database_disk_full);
    }
    if (isTechnicalFailure(error)) {
        SupportLogger::error(source, "technical failure", error.what());
        return refusalText(language, RefusalCode::unexpected_failure);
    }
    if (language == AppLanguage::English) return error.what();
    if (const auto* refusal = dynamic_cast<const Refusal*>(&error); refusal && !refusal->refusalCode().empty()) {
        if (auto text = refusalText(language, refusal->refusalCode(), refusal->refusalValues())) return *text;
    }
    if (auto text = ServiceMessageLocalizer::translate(language, error.what())) return *text;
    noteUntranslated(source, error.what());
    return error.what();
}

std::string localizedFailureText(AppLanguage language, const std::exception_ptr& failure, std::string_view source) {
    return rethrownFailureText(
        failure, source, [&](const std::exception& error) { return localizedFailureText(language, error, source); },
        refusalText(language, RefusalCode::unexpected_failure));
}

void refuseArgument(std::string_view name, std::string_view message, std::string_view value) {
    throw std::invalid_argument("Invalid argument (" + std::string(name) + "): " + std::string(message) + ": " +
                                text_shape::echoedValue(value));
}

}  // namespace shelvora
