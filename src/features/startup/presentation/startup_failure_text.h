#pragma once

#include <exception>
#include <string>

namespace shelvora {

// A stable name for the kind of a failure, for the support log and the codes built from it:
// "FileSystemError", "FormatError", "StateError", "SystemError", "Error" for another standard
// error and "UnknownError" for anything else.
std::string failureTypeName(const std::exception_ptr& failure);

// The code of a failed start-up restore: the message of a StateError that begins with
// "portable_", else "portable_startup_restore_failed (<type>)".
std::string startupRestoreFailureText(const std::exception_ptr& failure);

// "portable_restart_failed (<type>)".
std::string restartFailureText(const std::exception_ptr& failure);

}  // namespace shelvora
