#include <gtest/gtest.h>

#include <string>

#include "core/utils/currency_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// A currency is named in the screen's language; English and a currency ICU does not name keep
// the stored name.
TEST(CurrencyTextTest, ACurrencyIsNamedInTheScreensLanguageElseByItsStoredName) {
    struct Case {
        const char* code;
        const char* language;
        const char* stored;
        std::string shown;
    };
    const Case cases[] = {
        {"USD", "ar", "US Dollar", "دولار أمريكي"},
        {"BDT", "bn", "Bangladeshi Taka", "বাংলাদেশী টাকা"},
        {" usd ", "ar", "US Dollar", "دولار أمريكي"},
        {"USD", "en", "US Dollar", "US Dollar"},
        {"XQZ", "ar", "Made-up Money", "Made-up Money"},
        {"US", "ar", "Too short", "Too short"},
        {"USD", "", "US Dollar", "US Dollar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.language);
        EXPECT_EQ(currencyDisplayName(c.code, c.language, c.stored), c.shown);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
