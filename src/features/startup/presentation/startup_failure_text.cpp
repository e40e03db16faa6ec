#include "features/startup/presentation/startup_failure_text.h"

#include <filesystem>
#include <system_error>

#include "core/errors/errors.h"

namespace shelvora {

std::string failureTypeName(const std::exception_ptr& failure) {
    if (!failure) return "UnknownError";
    try {
        std::rethrow_exception(failure);
    } catch (const std::filesystem::filesystem_error&) {
        return "FileSystemError";
    } catch (const std::system_error&) {
        return "SystemError";
    } catch (const FormatError&) {
        return "FormatError";
    } catch (const StateError&) {
        return "StateError";
    } catch (const std::exception&) {
        return "Error";
    } catch (...) {
        return "UnknownError";
    }
}

std::string startupRestoreFailureText(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const StateError& error) {
        const std::string message = error.what();
        if (message.starts_with("portable_")) return message;
    } catch (...) {
    }
    return "portable_startup_restore_failed (" + failureTypeName(failure) + ")";
}

std::string restartFailureText(const std::exception_ptr& failure) {
    return "portable_restart_failed (" + failureTypeName(failure) + ")";
}

}  // namespace shelvora
