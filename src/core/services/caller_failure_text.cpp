#include "core/services/caller_failure_text.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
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

std::string callerFailureText(const std::exception_ptr& failure, std::string_view source, std::string_view fallback) {
    if (!failure) return std::string(fallback);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return callerFailureText(error, source, fallback);
    } catch (...) {
        SupportLogger::error(source, "technical failure", "non-standard exception");
        return std::string(fallback);
    }
}

void refuseArgument(std::string_view name, std::string_view message, std::string_view value) {
    throw std::invalid_argument("Invalid argument (" + std::string(name) + "): " + std::string(message) + ": " +
                                text_shape::echoedValue(value));
}

}  // namespace shelvora
