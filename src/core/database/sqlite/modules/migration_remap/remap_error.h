#pragma once

#include <stdexcept>
#include <string>

namespace shelvora {

// The one failure of the migration remap: a snake_case code and nothing else. Codes raised by the
// store begin with "remap_"; screens turn a few of them into sentences.
class MigrationRemapException : public std::runtime_error {
public:
    explicit MigrationRemapException(const std::string& code) : std::runtime_error(code), _code(code) {}
    const std::string& code() const { return _code; }

private:
    std::string _code;
};

[[noreturn]] inline void remapFail(const std::string& code) { throw MigrationRemapException(code); }

}  // namespace shelvora
