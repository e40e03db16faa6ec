#pragma once

#include <string>
#include <vector>

#include "core/models/member.h"

// Sample organization lists and files for the member import's tests, gallery and benchmarks.
namespace shelvora::testing {

// "Student" (code STU) with Member ID, full name, e-mail (unique, required), phone, date of
// birth and photo; "Staff" (code STF) with Member ID, full name, e-mail and department. Both have
// a default password.
std::vector<MemberType> memberImportSampleTypes();
// "Basic Plan" (code BASIC) and "Gold" (code GLD).
std::vector<MembershipPlan> memberImportSamplePlans();
// "Main Library", then "Branch 1", "Branch 2"...
std::vector<Library> memberImportSampleLibraries(int count = 2);

// A CSV of `rows` students "M<n>" (n from 1), every `badPlanEvery`th naming the unknown plan
// "PLATINUM" (0: none); the photo cell names "m<n>.png".
std::string memberImportSampleCsv(int rows, int badPlanEvery = 0);

// A valid 24 by 24 teal PNG.
std::string memberImportSamplePng();

// A ZIP of PNG photos named "m<n>.png" for n in [first, last].
std::string memberImportSamplePhotoZip(int first, int last);

// The store's answer to a call: every row saved as a member "id-<row>" with the row's Member ID.
MemberImportBatchResult memberImportSampleSuccess(const std::vector<MemberImportPayload>& rows);

}  // namespace shelvora::testing
