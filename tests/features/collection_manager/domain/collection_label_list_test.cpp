#include "features/collection_manager/domain/collection_label_list.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Ids = std::vector<std::string>;

// A copy id is read from the first key present and not null; a key holding an empty text still
// counts as present, so that copy gives no id.
TEST(CollectionLabelListTest, CopyIdsComeFromTheFirstPresentKeyOfEachMap) {
    const Json answer = Json::parse(R"({"copies":[
        {"copyId":" c1 ","copy_id":"x","id":"y"},
        {"copyId":null,"copy_id":"c2"},
        {"id":"c3"},
        {"copyId":"","id":"ignored"},
        "c4",
        {"id":"c1"},
        {"copy_id":7}
    ]})");
    EXPECT_EQ(copyIdsFromBatchResult(answer), (Ids{"c1", "c2", "c3", "7"}));
    for (const Json& none : {Json::object(), Json::parse(R"({"copies":{"id":"c"}})"), Json(nullptr), Json::array()}) {
        EXPECT_TRUE(copyIdsFromBatchResult(none).empty()) << none.dump();
    }
}

TEST(CollectionLabelListTest, TheListIdIsTheAnswersOwnElseThatOfItsListMap) {
    struct Case {
        const char* answer;
        std::string id;
    };
    for (const auto& [answer, id] : std::vector<Case>{
             {R"({"id":" L1 ","uuid":"u"})", "L1"},
             {R"({"id":null,"uuid":"u2"})", "u2"},
             {R"({"list_id":"L3"})", "L3"},
             {R"({"listId":"L4"})", "L4"},
             {R"({"list":{"uuid":"L5"}})", "L5"},
             {R"({"id":"","list":{"id":"L6"}})", "L6"},
             {R"({"list":"L7"})", ""},
             {R"({"ok":true})", ""},
             {R"([])", ""},
         }) {
        EXPECT_EQ(labelListIdFromResult(Json::parse(answer)), id) << answer;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
