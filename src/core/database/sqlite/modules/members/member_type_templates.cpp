#include "core/database/sqlite/modules/members/member_type_templates.h"

#include <string>

#include <nlohmann/json.hpp>

namespace shelvora::MemberTypeTemplates {

namespace {

using Json = nlohmann::ordered_json;

// How a template field differs from a plain optional text field.
enum TemplateFieldKind { PlainText, UniqueText, NumberField, EmailField, PhoneField, DateField, MultilineField };

struct TemplateFieldText {
    const char* key;
    const char* label;
    TemplateFieldKind kind = PlainText;
};

struct TemplateText {
    const char* key;
    const char* name;
    std::vector<TemplateFieldText> fields;
};

MemberTypeField commonField(const char* key, const char* label, const char* inputType, bool required, bool locked,
                            bool enabled, long long order, Json validation = Json::object(),
                            std::vector<std::string> options = {}) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = label;
    field.section = "common";
    field.inputType = inputType;
    field.required = required;
    field.locked = locked;
    field.enabled = enabled;
    field.options = std::move(options);
    field.validation = std::move(validation);
    field.displayOrder = order;
    return field;
}

MemberTypeField templateField(const TemplateFieldText& text, long long order) {
    MemberTypeField field;
    field.fieldKey = text.key;
    field.label = text.label;
    field.section = "type_specific";
    switch (text.kind) {
        case UniqueText: field.validation = Json{{"unique", true}}; break;
        case NumberField: field.inputType = "number"; break;
        case EmailField: field.inputType = "email"; break;
        case PhoneField: field.inputType = "phone"; break;
        case DateField: field.inputType = "date"; break;
        case MultilineField: field.inputType = "multiline"; break;
        case PlainText: break;
    }
    field.displayOrder = order;
    return field;
}

const std::vector<TemplateText>& templateTexts() {
    static const std::vector<TemplateText> texts = {
        {"student",
         "Student",
         {{"student_id", "Student ID", UniqueText},
          {"admission_number", "Admission Number", UniqueText},
          {"class_grade", "Class/Grade"},
          {"section", "Section"},
          {"roll_number", "Roll Number"},
          {"program_course", "Program / Course"},
          {"department", "Department"},
          {"semester", "Semester"},
          {"academic_session", "Session"},
          {"admission_year", "Admission Year", NumberField},
          {"batch", "Batch"},
          {"guardian_name", "Guardian Name"},
          {"guardian_email", "Guardian Email", EmailField},
          {"guardian_phone", "Guardian Phone", PhoneField}}},
        {"teacher_faculty",
         "Teacher / Faculty",
         {{"employee_id", "Employee ID", UniqueText},
          {"department", "Department"},
          {"designation", "Designation"},
          {"faculty_type", "Faculty Type"},  // a choice: completed below
          {"specialization", "Specialization"},
          {"staff_category", "Staff Category"},
          {"office_room", "Office Room"},
          {"joining_year", "Joining Year", NumberField}}},
        {"child_member",
         "Child Member",
         {{"guardian_name", "Guardian Name"},
          {"guardian_email", "Guardian Email", EmailField},
          {"guardian_phone", "Guardian Phone", PhoneField},
          {"guardian_relation", "Guardian Relation"},
          {"age_group", "Age Group"},
          {"school_name", "School Name"},
          {"class_grade", "Class/Grade"}}},
        {"corporate_member",
         "Corporate Member",
         {{"company", "Company"},
          {"branch_office", "Branch / Office"},
          {"department", "Department"},
          {"employee_id", "Employee ID", UniqueText},
          {"designation", "Designation"},
          {"employee_grade", "Employee Grade"},
          {"manager_name", "Manager Name"},
          {"office_location", "Office Location"}}},
        {"public_member",
         "Public Member",
         {{"area_locality", "Area / Locality"},
          {"id_proof_type", "ID Proof Type"},
          {"id_proof_number", "ID Proof Number", UniqueText},
          {"occupation", "Occupation"},
          {"age_group", "Age Group"},
          {"referral_source", "Referral Source"}}},
        {"researcher",
         "Researcher",
         {{"researcher_id", "Researcher ID", UniqueText},
          {"institution", "Institution"},
          {"department", "Department"},
          {"research_area", "Research Area"}}},
        {"staff_employee",
         "Staff / Employee",
         {{"employee_id", "Employee ID", UniqueText}, {"department", "Department"}, {"designation", "Designation"}}},
        {"senior_member",
         "Senior Member",
         {{"id_proof_number", "ID Proof Number", UniqueText}, {"accessibility_notes", "Accessibility Notes", MultilineField}}},
        {"family_member",
         "Family Member",
         {{"family_id", "Family ID"}, {"primary_member_name", "Primary Member Name"}, {"family_relation", "Family Relation"}}},
        {"visitor_guest",
         "Visitor / Guest",
         {{"visit_purpose", "Visit Purpose"}, {"host_department", "Host Department"}, {"valid_until", "Valid Until", DateField}}},
        {"blank", "Blank", {}},
    };
    return texts;
}

}  // namespace

std::vector<MemberTypeField> commonFields() {
    const Json unique{{"unique", true}};
    return {
        commonField("profile_image", "Profile Image", "image", false, true, true, 1),
        commonField("full_name", "Name", "text", true, true, true, 2),
        commonField("email", "Email", "email", true, true, true, 3, unique),
        commonField("phone", "Phone", "phone", false, false, true, 4),
        commonField("gender", "Gender", "single_select", false, false, true, 5, Json{{"default_value", "Rather Not Say"}},
                    {"Male", "Female", "Other", "Rather Not Say"}),
        commonField("date_of_birth", "Date of Birth", "date", false, false, true, 6),
        commonField("address", "Address", "multiline", false, false, true, 7),
        commonField("alternate_phone", "Alternate Phone", "phone", false, false, false, 11),
        commonField("emergency_contact", "Emergency Contact", "phone", false, false, false, 12),
        commonField("library_card_number", "Member ID", "text", false, true, true, 8, unique),
        commonField("rfid_tag", "RFID Tag", "text", false, false, false, 11, unique),
        commonField("notes", "Notes", "multiline", false, false, true, 12),
    };
}

const std::vector<MemberTypeTemplate>& all() {
    static const std::vector<MemberTypeTemplate> templates = [] {
        std::vector<MemberTypeTemplate> built;
        for (const auto& text : templateTexts()) {
            MemberTypeTemplate item;
            item.key = text.key;
            item.name = text.name;
            item.description = "";
            item.fields = commonFields();
            long long order = 20;
            for (const auto& fieldText : text.fields) {
                MemberTypeField field = templateField(fieldText, order++);
                if (field.fieldKey == "faculty_type") {
                    field.inputType = "single_select";
                    field.options = {"Teacher", "Faculty", "Visiting Faculty", "Guest Lecturer"};
                    field.validation = Json{{"default_value", "Teacher"}};
                }
                item.fields.push_back(std::move(field));
            }
            built.push_back(std::move(item));
        }
        return built;
    }();
    return templates;
}

}  // namespace shelvora::MemberTypeTemplates
