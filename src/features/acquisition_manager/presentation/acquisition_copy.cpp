#include "features/acquisition_manager/presentation/acquisition_copy.h"

#include <unordered_map>

#include "core/localization/app_localizations.h"
#include "features/acquisition_manager/presentation/acquisition_copy_rows.h"

namespace shelvora {
namespace {

const std::unordered_map<std::string_view, const AcquisitionCopyRow*>& acquisitionCopyIndex() {
    static const auto index = [] {
        std::unordered_map<std::string_view, const AcquisitionCopyRow*> rows;
        for (const AcquisitionCopyRow& row : acquisitionCopyRows()) rows.emplace(row.key, &row);
        return rows;
    }();
    return index;
}

std::string_view acquisitionRowText(const AcquisitionCopyRow& row, AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return row.english;
        case AppLanguage::Bengali: return row.bengali;
        case AppLanguage::Arabic: break;
    }
    return row.arabic;
}

}  // namespace

std::string_view acquisitionText(AppLanguage language, std::string_view key) {
    const auto& index = acquisitionCopyIndex();
    auto it = index.find(key);
    if (it == index.end()) it = index.find("errors_actionFailed");
    return acquisitionRowText(*it->second, language);
}

std::string_view acquisitionText(const AppLocalizations& localizations, std::string_view key) {
    return acquisitionText(localizations.language(), key);
}

const AcquisitionPageWords& acquisitionPageWords(AppLanguage language) {
    static const AcquisitionPageWords english{"Reports", "Print discrepancy report", "Delete", "Cancel"};
    static const AcquisitionPageWords bengali{"প্রতিবেদন", "অমিলের প্রতিবেদন প্রিন্ট করুন", "মুছুন", "বাতিল"};
    static const AcquisitionPageWords arabic{"التقارير", "طباعة تقرير الفروقات", "حذف", "إلغاء"};
    switch (language) {
        case AppLanguage::English: return english;
        case AppLanguage::Bengali: return bengali;
        case AppLanguage::Arabic: break;
    }
    return arabic;
}

}  // namespace shelvora
