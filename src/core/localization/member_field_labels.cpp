#include <array>

#include "core/localization/app_localizations.h"
#include "core/localization/member_page_texts.h"

namespace shelvora {

namespace {

struct MemberFieldLabelRow {
    std::string_view key;
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;
};

constexpr std::array<MemberFieldLabelRow, 48> kMemberFieldLabelRows{{
    {"full_name", "Name", "নাম", "الاسم"},
    {"email", "Email", "ইমেইল", "البريد الإلكتروني"},
    {"phone", "Phone", "ফোন", "الهاتف"},
    {"profile_image", "Profile Image", "প্রোফাইল ছবি", "صورة الملف الشخصي"},
    {"gender", "Gender", "লিঙ্গ", "الجنس"},
    {"alternate_phone", "Alternate Phone", "বিকল্প ফোন", "هاتف بديل"},
    {"library_card_number", "Member ID", "সদস্য আইডি", "رقم العضو"},
    {"barcode", "Barcode Tag", "বারকোড ট্যাগ", "وسم الباركود"},
    {"qr_code", "QR Code Tag", "কিউআর কোড ট্যাগ", "وسم رمز QR"},
    {"rfid_tag", "RFID Tag", "আরএফআইডি ট্যাগ", "وسم RFID"},
    {"notes", "Notes", "নোট", "ملاحظات"},
    {"student_id", "Student ID", "শিক্ষার্থী আইডি", "رقم الطالب"},
    {"admission_number", "Admission Number", "ভর্তি নম্বর", "رقم القبول"},
    {"class_grade", "Class / Grade", "শ্রেণি / গ্রেড", "الصف / المرحلة"},
    {"section", "Section", "শাখা", "الشعبة"},
    {"roll_number", "Roll Number", "রোল নম্বর", "رقم الجلوس"},
    {"program_course", "Program / Course", "প্রোগ্রাম / কোর্স", "البرنامج / المقرر"},
    {"department", "Department", "বিভাগ", "القسم"},
    {"semester", "Semester", "সেমিস্টার", "الفصل الدراسي"},
    {"academic_session", "Session", "সেশন", "العام الدراسي"},
    {"admission_year", "Admission Year", "ভর্তির বছর", "سنة القبول"},
    {"batch", "Batch", "ব্যাচ", "الدفعة"},
    {"guardian_name", "Guardian Name", "অভিভাবকের নাম", "اسم ولي الأمر"},
    {"guardian_email", "Guardian Email", "অভিভাবকের ইমেইল", "بريد ولي الأمر"},
    {"guardian_relation", "Guardian Relation", "অভিভাবকের সম্পর্ক", "صلة ولي الأمر"},
    {"date_of_birth", "Date of Birth", "জন্ম তারিখ", "تاريخ الميلاد"},
    {"age_group", "Age Group", "বয়সের গ্রুপ", "الفئة العمرية"},
    {"school_name", "School Name", "বিদ্যালয়ের নাম", "اسم المدرسة"},
    {"employee_id", "Employee ID", "কর্মী আইডি", "رقم الموظف"},
    {"designation", "Designation", "পদবি", "المسمى الوظيفي"},
    {"faculty_type", "Faculty Type", "অনুষদের ধরন", "نوع الهيئة التدريسية"},
    {"specialization", "Specialization", "বিশেষায়ন", "التخصص"},
    {"staff_category", "Staff Category", "কর্মী শ্রেণি", "فئة الموظفين"},
    {"office_room", "Office Room", "অফিস কক্ষ", "غرفة المكتب"},
    {"joining_year", "Joining Year", "যোগদানের বছর", "سنة الالتحاق"},
    {"company", "Company", "প্রতিষ্ঠান", "الشركة"},
    {"branch_office", "Branch / Office", "শাখা / অফিস", "الفرع / المكتب"},
    {"employee_grade", "Employee Grade", "কর্মীর গ্রেড", "درجة الموظف"},
    {"manager_name", "Manager Name", "ব্যবস্থাপকের নাম", "اسم المدير"},
    {"office_location", "Office Location", "অফিসের অবস্থান", "موقع المكتب"},
    {"address", "Address", "ঠিকানা", "العنوان"},
    {"area_locality", "Area / Locality", "এলাকা", "المنطقة / الحي"},
    {"id_proof_type", "ID Proof Type", "পরিচয়পত্রের ধরন", "نوع إثبات الهوية"},
    {"id_proof_number", "ID Proof Number", "পরিচয়পত্র নম্বর", "رقم إثبات الهوية"},
    {"occupation", "Occupation", "পেশা", "المهنة"},
    {"emergency_contact", "Emergency Contact", "জরুরি যোগাযোগ", "جهة اتصال للطوارئ"},
    {"referral_source", "Referral Source", "রেফারেল উৎস", "مصدر الإحالة"},
    {"guardian_phone", "Guardian Phone", "অভিভাবকের ফোন", "هاتف ولي الأمر"},
}};

}  // namespace

std::optional<std::string_view> memberFieldKeyLabel(std::string_view key, AppLanguage language) {
    for (const auto& row : kMemberFieldLabelRows) {
        if (row.key != key) continue;
        switch (language) {
            case AppLanguage::Bengali: return row.bengali;
            case AppLanguage::Arabic: return row.arabic;
            default: return row.english;
        }
    }
    return std::nullopt;
}

const MemberPageTexts& memberPageTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::Bengali: return memberPageTextsBengali();
        case AppLanguage::Arabic: return memberPageTextsArabic();
        default: return memberPageTextsEnglish();
    }
}

}  // namespace shelvora
