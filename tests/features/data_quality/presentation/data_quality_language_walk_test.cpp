#include <gtest/gtest.h>

#include "core/widgets/localization_scope.h"
#include "features/data_quality/presentation/data_quality_page_fixture.h"
#include "support/language_walk.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

class DataQualityLanguageWalkTest : public testing::DataQualityPageTest {
protected:
    ~DataQualityLanguageWalkTest() override { LocalizationScope::setLanguage("en"); }
};

// Switching the language while the page is open leaves no English text behind, the filter's
// caption (set once when the page was built) included; switching back restores every English text.
TEST_F(DataQualityLanguageWalkTest, ASwitchToArabicOrBengaliLeavesNoEnglishText) {
    open();
    const std::set<QString> english = testing::readableTexts(*page);
    ASSERT_TRUE(english.contains(QStringLiteral("Run checks")));
    // Names from the store and the session (the libraries, the organization as stored, the role)
    // and the header's language picker, which names the language the settings hold.
    const std::set<QString> data{QStringLiteral("Local"),          QStringLiteral("Second"),
                                 QStringLiteral("MAIN LIBRARY"),   QStringLiteral("Your Organization"),
                                 QStringLiteral("Librarian  ▾"),   QStringLiteral("English")};
    for (const char* language : {"ar", "bn"}) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        testing::processEventsFor(50);
        const auto left = testing::textsLeftOver(english, testing::readableTexts(*page), data);
        EXPECT_TRUE(left.empty()) << QStringList(left.begin(), left.end()).join(QStringLiteral(" | ")).toStdString();
        LocalizationScope::setLanguage("en");
        testing::processEventsFor(50);
        EXPECT_EQ(testing::readableTexts(*page), english);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
