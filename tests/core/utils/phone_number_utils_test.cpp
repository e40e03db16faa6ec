#include "core/utils/phone_number_utils.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

struct PhoneCase {
    std::string phone;
    std::optional<std::string_view> dialingCode;
    std::string stripped;
    bool containsCode;
};

TEST(PhoneNumberUtils, StripsAndDetectsExplicitDialingCodes) {
    const std::vector<PhoneCase> cases = {
        {"+880 1711-000000", "+880", "1711000000", true},
        {"  01711 000000  ", "+880", "01711 000000", false},   // national form stays as typed
        {"+44 20 7946 0000", "+880", "+44 20 7946 0000", false},  // another country's code
        {"00880 (1711) 000.000", "+880", "1711000000", true},
        {" +91 98765 43210", "+91", "9876543210", true},
        {"0091 98765 43210", "+91", "9876543210", true},
        {"0091", "+91", "", false},                             // nothing after the code
        {"+91", "+91", "", false},
        {"+1-684 633 1234", "+1-684", "6331234", true},
        {"+1 684 633 1234", "+1", "6846331234", true},
        {"+91 98765 43210", std::nullopt, "+91 98765 43210", false},
        {"+91 98765 43210", "", "+91 98765 43210", false},
        {"+91 98765 43210", "+", "+91 98765 43210", false},
        {"98765 43210", "+91", "98765 43210", false},
        {"0 91 98765", "+91", "0 91 98765", false},           // a single 0 is a trunk prefix
        {"", "+91", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stripExplicitDialingCode(c.phone, c.dialingCode), c.stripped)
            << '"' << c.phone << "\" code " << c.dialingCode.value_or("<none>");
        EXPECT_EQ(phoneContainsExplicitDialingCode(c.phone, c.dialingCode), c.containsCode)
            << '"' << c.phone << "\" code " << c.dialingCode.value_or("<none>");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
