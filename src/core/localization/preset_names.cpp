#include "core/localization/preset_names.h"

#include <array>

#include "core/utils/text.h"

namespace shelvora {
namespace {

struct Preset {
    std::string_view templateKey;
    std::string_view defaultName;  // the English name stored when the record is created
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;

    std::string_view displayName(AppLanguage language) const {
        switch (language) {
            case AppLanguage::English: return english;
            case AppLanguage::Bengali: return bengali;
            case AppLanguage::Arabic: break;
        }
        return arabic;
    }
};

// English display names of member types are the short forms ("Teacher", not "Teacher / Faculty").
constexpr std::array<Preset, 11> kMemberTypePresets{{
    {"student", "Student", "Student", "শিক্ষার্থী", "طالب"},
    {"teacher_faculty", "Teacher / Faculty", "Teacher", "শিক্ষক", "معلم"},
    {"child_member", "Child Member", "Child", "শিশু", "طفل"},
    {"corporate_member", "Corporate Member", "Corporate", "কর্পোরেট", "مؤسسي"},
    {"public_member", "Public Member", "Public", "সাধারণ", "عام"},
    {"researcher", "Researcher", "Researcher", "গবেষক", "باحث"},
    {"staff_employee", "Staff / Employee", "Staff", "কর্মী", "موظف"},
    {"senior_member", "Senior Member", "Senior", "প্রবীণ", "كبير السن"},
    {"family_member", "Family Member", "Family", "পরিবার", "عائلة"},
    {"visitor_guest", "Visitor / Guest", "Visitor", "দর্শনার্থী", "زائر"},
    {"blank", "Blank", "Blank", "ফাঁকা", "فارغ"},
}};

constexpr std::array<Preset, 10> kMembershipPlanPresets{{
    {"student", "Student Standard", "Student Standard", "শিক্ষার্থী স্ট্যান্ডার্ড", "الخطة القياسية للطلاب"},
    {"faculty", "Faculty Extended", "Faculty Extended", "শিক্ষক বর্ধিত", "الخطة الموسعة لأعضاء هيئة التدريس"},
    {"research", "Research Extended", "Research Extended", "গবেষণা বর্ধিত", "الخطة الموسعة للباحثين"},
    {"staff", "Staff Standard", "Staff Standard", "কর্মী স্ট্যান্ডার্ড", "الخطة القياسية للموظفين"},
    {"public", "Public Standard", "Public Standard", "সাধারণ স্ট্যান্ডার্ড", "الخطة العامة القياسية"},
    {"child", "Child Basic", "Child Basic", "শিশু বেসিক", "الخطة الأساسية للأطفال"},
    {"senior", "Senior Standard", "Senior Standard", "প্রবীণ স্ট্যান্ডার্ড", "الخطة القياسية لكبار السن"},
    {"family", "Family Plan", "Family Plan", "পারিবারিক পরিকল্পনা", "الخطة العائلية"},
    {"corporate", "Corporate Access", "Corporate Access", "কর্পোরেট অ্যাক্সেস", "وصول المؤسسات"},
    {"visitor", "Visitor Reading", "Visitor Reading", "অতিথি পাঠ", "قراءة الزوار"},
}};

template <size_t N>
const Preset* findPreset(const std::array<Preset, N>& presets, std::string_view templateKey) {
    for (const Preset& preset : presets) {
        if (preset.templateKey == templateKey) return &preset;
    }
    return nullptr;
}

}  // namespace

std::string localizedMemberTypeName(std::string_view name, std::string_view templateKey,
                                    AppLanguage language) {
    const Preset* preset = findPreset(kMemberTypePresets, templateKey);
    if (preset && trim(name) == preset->defaultName) return std::string(preset->displayName(language));
    return std::string(name);
}

std::string localizedMembershipPlanName(std::string_view name,
                                        const std::optional<std::string>& templateKey,
                                        AppLanguage language) {
    const Preset* preset = findPreset(kMembershipPlanPresets, trim(templateKey.value_or("")));
    if (preset && trim(name) == preset->defaultName) return std::string(preset->displayName(language));
    return std::string(name);
}

bool isPresetMemberTypeCode(std::string_view code, std::string_view templateKey) {
    const Preset* preset = findPreset(kMemberTypePresets, templateKey);
    return preset && trim(code) == toUpperAscii(preset->templateKey);
}

}  // namespace shelvora
