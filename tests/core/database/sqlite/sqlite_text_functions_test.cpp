#include "core/database/sqlite/sqlite_text_functions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

// text_contains gives INSTR's answer for every kind of value a search text or needle may be.
TEST(SqliteTextFunctionsTest, TextContainsAnswersAsInstrDoes) {
    auto db = Connection::openInMemory();
    struct Case {
        Value text;
        Value part;
    };
    const std::vector<Case> cases = {
        {"amina member 1 member1@example.org", "min"},
        {"amina member 1", "member 1"},
        {"amina", "amina"},
        {"amina", "aminah"},
        {"amina", ""},
        {"", ""},
        {"", "a"},
        {"karim 50%", "50%"},
        {"রহিম উদ্দিন", "উদ্দি"},
        {"রহিম উদ্দিন", "রহম"},
        {"mmmin", "mmin"},
        {"abc", "C"},
        {2025550199LL, "5550"},
        {2025550199LL, 555LL},
        {Value(), "a"},
        {"a", Value()},
    };
    for (const auto& c : cases) {
        const auto expected = db.queryValue("SELECT INSTR(?, ?) > 0", {c.text, c.part});
        const auto actual = db.queryValue("SELECT text_contains(?, ?)", {c.text, c.part});
        ASSERT_TRUE(expected && actual);
        EXPECT_EQ(actual->toJson(), expected->toJson()) << c.text.toJson() << " / " << c.part.toJson();
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
