#include "support/member_import_samples.h"

#include "core/utils/zip_memory_writer.h"

namespace shelvora::testing {
namespace {

MemberTypeField sampleField(std::string key, std::string label, std::string inputType, bool required, bool unique,
                            long long order) {
    MemberTypeField field;
    field.fieldKey = std::move(key);
    field.label = std::move(label);
    field.inputType = std::move(inputType);
    field.required = required;
    field.displayOrder = order;
    if (unique) field.validation = {{"unique", true}};
    return field;
}

}  // namespace

std::vector<MemberType> memberImportSampleTypes() {
    MemberType student;
    student.id = "type-student";
    student.name = "Student";
    student.code = "STU";
    student.defaultPasswordConfigured = true;
    student.fields = {sampleField("library_card_number", "Member ID", "text", true, true, 1),
                      sampleField("full_name", "Full Name", "text", true, false, 2),
                      sampleField("email", "Email", "email", true, true, 3),
                      sampleField("phone", "Phone", "phone", false, false, 4),
                      sampleField("date_of_birth", "Date of Birth", "date", false, false, 5),
                      sampleField("profile_image", "Photo", "image", false, false, 6)};
    MemberType staff;
    staff.id = "type-staff";
    staff.name = "Staff";
    staff.code = "STF";
    staff.defaultPasswordConfigured = true;
    staff.fields = {sampleField("library_card_number", "Member ID", "text", true, true, 1),
                    sampleField("full_name", "Full Name", "text", true, false, 2),
                    sampleField("email", "Email", "email", true, true, 3),
                    sampleField("department", "Department", "text", false, false, 7)};
    return {student, staff};
}

std::vector<MembershipPlan> memberImportSamplePlans() {
    MembershipPlan basic;
    basic.id = "plan-basic";
    basic.name = "Basic Plan";
    basic.code = "BASIC";
    MembershipPlan gold;
    gold.id = "plan-gold";
    gold.name = "Gold";
    gold.code = "GLD";
    return {basic, gold};
}

std::vector<Library> memberImportSampleLibraries(int count) {
    std::vector<Library> libraries;
    for (int index = 0; index < count; ++index) {
        Library library;
        library.id = "lib-" + std::to_string(index + 1);
        library.name = index == 0 ? "Main Library" : "Branch " + std::to_string(index);
        libraries.push_back(library);
    }
    return libraries;
}

std::string memberImportSampleCsv(int rows, int badPlanEvery) {
    std::string csv = "Member Type Code,Membership Plan Code,Libraries,Status,Member ID,Full Name,Email,Phone,"
                      "Date of Birth,Photo\n";
    for (int n = 1; n <= rows; ++n) {
        const std::string id = std::to_string(n);
        const std::string plan = badPlanEvery > 0 && n % badPlanEvery == 0 ? "PLATINUM" : "BASIC";
        csv += "STU," + plan + ",Main Library,active,M" + id + ",Student " + id + ",student" + id +
               "@example.org,01711" + std::string(6 - std::min<std::size_t>(6, id.size()), '0') + id +
               ",2010-01-15,m" + id + ".png\n";
    }
    return csv;
}

std::string memberImportSamplePng() {
    static const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x18\x00\x00\x00\x18\x08\x02\x00\x00\x00\x6f\x15\xaa\xaf\x00\x00\x00\x1f\x49\x44\x41\x54\x78\x9c\x63\x10\xd9\xb1\x8c\x2a\x88\x61\xd4\xa0\x51\x83\x46\x0d\x1a\x35\x68\xd4\xa0\x51\x83\x06\xde\x20\x00\x1b\x38\x40\xae\xe3\xe7\xb9\xc7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 88);
    return png;
}

std::string memberImportSamplePhotoZip(int first, int last) {
    std::vector<ZipMemoryEntry> entries;
    for (int n = first; n <= last; ++n) entries.push_back({"m" + std::to_string(n) + ".png", memberImportSamplePng()});
    return writeZipInMemory(entries);
}

MemberImportBatchResult memberImportSampleSuccess(const std::vector<MemberImportPayload>& rows) {
    MemberImportBatchResult result;
    for (const MemberImportPayload& row : rows) {
        Member member;
        member.id = "id-" + std::to_string(row.rowNumber);
        for (const MemberFieldValue& value : row.fieldValues) {
            if (value.fieldKey == "email" && value.value.is_string()) member.email = value.value.get<std::string>();
        }
        member.fieldValues = row.fieldValues;
        result.results.push_back({row.rowNumber, true, member.id, "", member});
        ++result.success;
    }
    return result;
}

}  // namespace shelvora::testing
