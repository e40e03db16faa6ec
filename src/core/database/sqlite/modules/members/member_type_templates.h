#pragma once

#include <vector>

#include "core/models/member_type.h"

namespace shelvora {

// The built-in member type templates: the twelve common fields every member type starts with,
// then the fields of its kind (students, teachers, children...). Built once, never changed.
namespace MemberTypeTemplates {

// Eleven templates, "student" first and "blank" (the common fields alone) last.
const std::vector<MemberTypeTemplate>& all();
// The common fields in their list order.
std::vector<MemberTypeField> commonFields();

}  // namespace MemberTypeTemplates
}  // namespace shelvora
