#pragma once

#include <string>

namespace shelvora::migrations {

// Eight decimal digits from the secure random source, each digit equally likely. Member types
// that lack a default password get the hash of such a value: nothing built into the program
// can sign a member in, and staff set or reset member passwords themselves.
std::string generateDefaultMemberPassword();

}  // namespace shelvora::migrations
