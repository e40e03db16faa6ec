#pragma once

#include <string>
#include <utility>

#include "core/models/library.h"
#include "core/models/staff_role.h"

namespace shelvora::testing {

// A library and a staff role of the staff tests, with only what they compare set.
inline Library staffLibrary(std::string id, std::string name, bool main = false) {
    Library library;
    library.id = std::move(id);
    library.name = std::move(name);
    library.isMain = main;
    return library;
}

inline StaffRole staffRole(std::string id, std::string name, bool isProtected = false, bool active = true) {
    StaffRole role;
    role.id = std::move(id);
    role.name = std::move(name);
    role.isProtected = isProtected;
    role.isActive = active;
    return role;
}

}  // namespace shelvora::testing
