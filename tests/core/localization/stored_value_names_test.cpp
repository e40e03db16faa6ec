#include "core/localization/stored_value_names.h"

#include <gtest/gtest.h>

#include <string>

#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

struct StoredValueCase {
    StoredVocabulary vocabulary;
    std::string stored;
    std::string english;
    std::string bengali;
    std::string arabic;
};

// The values the store keeps, in the forms it keeps them, each shown in the three languages.
TEST(StoredValueNamesTest, EveryStoredValueReadsInEachLanguage) {
    const StoredValueCase cases[] = {
        {StoredVocabulary::CopyStatus, "available", "Available", "উপলব্ধ", "متاح"},
        {StoredVocabulary::CopyStatus, "under_repair", "Under Repair", "মেরামতাধীন", "قيد الإصلاح"},
        {StoredVocabulary::CopyStatus, "Reference Only", "Reference Only", "শুধু রেফারেন্স", "للاطلاع فقط"},
        {StoredVocabulary::MaterialType, "book", "Book", "বই", "كتاب"},
        {StoredVocabulary::MaterialType, "Rare Book", "Rare Book", "দুর্লভ বই", "كتاب نادر"},
        {StoredVocabulary::Frequency, "Daily", "Daily", "দৈনিক", "يومية"},
        {StoredVocabulary::Frequency, "bi_weekly", "Bi-Weekly", "পাক্ষিক", "نصف شهرية"},
        {StoredVocabulary::Priority, "normal", "Normal", "সাধারণ", "عادية"},
        {StoredVocabulary::Priority, "URGENT", "Urgent", "জরুরি", "عاجلة"},
        {StoredVocabulary::VisitMethod, "manual", "Manual", "ম্যানুয়াল", "يدوي"},
        {StoredVocabulary::VisitMethod, "card_scan", "Card scan", "কার্ড স্ক্যান", "مسح البطاقة"},
        {StoredVocabulary::NotificationChannel, "sms", "SMS", "এসএমএস", "رسالة نصية"},
        {StoredVocabulary::NotificationEvent, "circulation_exception_notice", "Circulation exception notice",
         "সার্কুলেশন ব্যতিক্রম নোটিশ", "إشعار استثناء في الإعارة"},
        {StoredVocabulary::LabelListSource, "collections", "Collections", "সংগ্রহ", "المجموعات"},
        {StoredVocabulary::LabelListStatus, "completed", "Completed", "সম্পন্ন", "مكتملة"},
        {StoredVocabulary::ChartCategory, "issued", "Issued", "ইস্যু", "الإعارات"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.stored);
        EXPECT_EQ(storedValueName(item.vocabulary, item.stored, AppLanguage::English), item.english);
        EXPECT_EQ(storedValueName(item.vocabulary, item.stored, AppLanguage::Bengali), item.bengali);
        EXPECT_EQ(storedValueName(item.vocabulary, item.stored, AppLanguage::Arabic), item.arabic);
    }
}

TEST(StoredValueNamesTest, AValueOfAnotherListIsNotTakenForOne) {
    // "manual" is a visit method, not a priority; "issued" a status, not a material type.
    EXPECT_FALSE(knownStoredValueName(StoredVocabulary::Priority, "manual", AppLanguage::Arabic));
    EXPECT_FALSE(knownStoredValueName(StoredVocabulary::MaterialType, "issued", AppLanguage::Arabic));
    EXPECT_FALSE(knownStoredValueName(StoredVocabulary::CopyStatus, "", AppLanguage::Arabic));
    EXPECT_FALSE(knownStoredValueName(StoredVocabulary::CopyStatus, " - ", AppLanguage::Arabic));
}

TEST(StoredValueNamesTest, AnUnknownValueShowsAsStoredAndIsLoggedOnce) {
    const bool wasEnabled = SupportLogger::isEnabled();
    if (!wasEnabled) SupportLogger::toggleLogging();
    const std::string odd = "shelved_at_annex_" + std::to_string(reinterpret_cast<std::uintptr_t>(&wasEnabled) % 100000);
    EXPECT_EQ(storedValueName(StoredVocabulary::CopyStatus, "  " + odd + " ", AppLanguage::Arabic), odd);
    EXPECT_EQ(storedValueName(StoredVocabulary::CopyStatus, odd, AppLanguage::Bengali), odd);
    EXPECT_EQ(storedValueName(StoredVocabulary::CopyStatus, "", AppLanguage::Bengali), "");
    const std::string log = SupportLogger::readLogText(1 << 20).value_or("");
    if (!wasEnabled) SupportLogger::toggleLogging();
    std::size_t count = 0;
    for (std::size_t at = log.find(odd); at != std::string::npos; at = log.find(odd, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << log;
}

TEST(StoredValueNamesTest, KeysIgnoreCaseBlanksAndJoiners) {
    EXPECT_EQ(storedValueKey("Bi-Weekly"), "biweekly");
    EXPECT_EQ(storedValueKey(" Under_Repair "), "underrepair");
    EXPECT_EQ(storedValueKey("উপলব্ধ"), "");
}

}  // namespace
}  // namespace shelvora
