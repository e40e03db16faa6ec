#include <gtest/gtest.h>

#include "features/acquisition_manager/presentation/acquisition_editor_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace rules = acquisition_editor;

AcquisitionItem receiptWith(std::vector<Json> lines) {
    return AcquisitionItem(Json{{"id", "r1"}, {"order_id", "o1"}, {"lines", lines}});
}

}  // namespace

TEST(AcquisitionEditorRules, ANewRequestStartsWithOneBookLineAndTheEditingDefaults) {
    Json values = rules::openingValues("requests", "create", std::nullopt, "k1");
    rules::completeOpening(values, "BDT");
    ASSERT_EQ(values["lines"].size(), 1u);
    EXPECT_EQ(values["lines"][0],
              (Json{{"title", ""}, {"material_type_key", "book"}, {"quantity", 1}, {"unit_amount_minor", 0}, {"_key", "k1"}}));
    EXPECT_EQ(values["active"], true);
    EXPECT_EQ(values["allow_self_approval"], false);
    EXPECT_EQ(values["budget_policy"], "hard");
    EXPECT_EQ(values["currency_code"], "BDT");

    // An action starts from nothing but the record's lines and the currency.
    const AcquisitionItem request(Json{{"id", "q1"}, {"title", "Atlas"}, {"currency_code", "EUR"},
                                       {"lines", Json::array({Json{{"id", "l1"}, {"title", "A"}}})}});
    Json action = rules::openingValues("requests", "approve", request, "k2");
    rules::completeOpening(action, "BDT");
    EXPECT_EQ(action, (Json{{"lines", Json::array({Json{{"id", "l1"}, {"title", "A"}}})}, {"currency_code", "BDT"}}));

    // A bill's amount starts from its total; a stored record keeps its own currency.
    const AcquisitionItem bill(Json{{"id", "b1"}, {"total_minor", 12550}, {"currency_code", "EUR"}});
    Json edited = rules::openingValues("bills", "update", bill, "k3");
    rules::completeOpening(edited, "BDT");
    EXPECT_EQ(edited["amount_minor"], 12550);
    EXPECT_EQ(rules::amountFieldText(edited["amount_minor"]), "125.50");
    EXPECT_EQ(edited["currency_code"], "EUR");
}

TEST(AcquisitionEditorRules, HandoffOffersOnlyAcceptedCopiesNotYetAddedAndPreselectsAtMostAHundred) {
    const Json partly{{"id", "a"}, {"title", "Atlas"}, {"accepted_quantity", 5}, {"handed_off_quantity", 2}};
    const Json done{{"id", "b"}, {"title", "Birds"}, {"accepted_quantity", 5}, {"handed_off_quantity", 5}};
    const Json many{{"id", "c"}, {"title", "Cats"}, {"accepted_quantity", 250}};
    EXPECT_EQ(rules::handoffRemaining(partly), 3);
    EXPECT_EQ(rules::handoffRemaining(done), 0);

    Json values = rules::openingValues("receipts", "handoff", receiptWith({done, partly, many}), "k");
    EXPECT_EQ(values["receipt_line_id"], "a");
    EXPECT_EQ(values["quantity"], 3);
    ASSERT_EQ(rules::handoffLines(values["lines"]).size(), 2u);

    values = rules::openingValues("receipts", "handoff", receiptWith({many}), "k");
    EXPECT_EQ(values["quantity"], 100);

    values = rules::openingValues("receipts", "handoff", receiptWith({done}), "k");
    EXPECT_FALSE(values.contains("receipt_line_id"));
    EXPECT_TRUE(rules::handoffLines(values["lines"]).empty());

    // The quantity is checked against the limit and what remains on the line.
    for (const long long quantity : {0LL, 4LL, 101LL, -1LL}) {
        EXPECT_EQ(rules::checkHandoffQuantity(partly, quantity), "errors_invalid_quantity") << quantity;
    }
    EXPECT_EQ(rules::checkHandoffQuantity(partly, 3), std::nullopt);
    EXPECT_EQ(rules::checkHandoffQuantity(many, 101), "errors_invalid_quantity");
    EXPECT_EQ(rules::checkHandoffQuantity(Json(), 1), "errors_invalid_quantity");
}

TEST(AcquisitionEditorRules, TypedAmountsAndQuantitiesAreStoredOrRefusedByTheirRules) {
    struct Amount {
        const char* text;
        Json stored;
        std::optional<std::string> requiredCheck;
    };
    const std::vector<Amount> amounts{
        {"12.5", 1250, std::nullopt},
        {"19.99", 1999, std::nullopt},
        {"0", 0, std::nullopt},
        {"12.505", "12.505", "errors_invalidAmount"},
        {"-1", "-1", "errors_invalidAmount"},
        {"1,000", "1,000", "errors_invalidAmount"},
        {"", "", "errors_required"},
    };
    for (const Amount& amount : amounts) {
        EXPECT_EQ(rules::amountFieldValue(amount.text), amount.stored) << amount.text;
        EXPECT_EQ(rules::checkAmount(amount.text, true), amount.requiredCheck) << amount.text;
    }
    EXPECT_EQ(rules::checkAmount("", false), std::nullopt);
    EXPECT_EQ(rules::checkAmount(" ", false), std::nullopt);

    struct Quantity {
        const char* text;
        std::optional<std::string> line;
        std::optional<std::string> receipt;
    };
    const std::vector<Quantity> quantities{
        {"1", std::nullopt, std::nullopt},
        {"0", "errors_invalid_quantity", std::nullopt},
        {"-3", "errors_invalid_quantity", "errors_invalid_quantity"},
        {"2.5", "errors_invalid_quantity", "errors_invalid_quantity"},
        {"a", "errors_invalid_quantity", "errors_invalid_quantity"},
        {"", "errors_required", "errors_invalid_quantity"},
    };
    for (const Quantity& quantity : quantities) {
        EXPECT_EQ(rules::checkLineQuantity(quantity.text), quantity.line) << quantity.text;
        EXPECT_EQ(rules::checkReceiptQuantity(quantity.text), quantity.receipt) << quantity.text;
    }
    EXPECT_EQ(rules::quantityFieldValue(" 4 "), 4);
    EXPECT_EQ(rules::quantityFieldValue("2.5"), "2.5");

    EXPECT_EQ(rules::outstandingQuantity(Json{{"quantity", 10}, {"received_quantity", 4}}), 6);
    EXPECT_EQ(rules::outstandingQuantity(Json{{"quantity", 10}}), 10);
}

TEST(AcquisitionEditorRules, StoreCodesWithoutARowOfTheirOwnShowTheRowThatHoldsTheirMeaning) {
    EXPECT_EQ(rules::errorKey("version_conflict"), "errors_version_conflict");
    EXPECT_EQ(rules::errorKey("different_approver_required"), "errors_self_approval_forbidden");
    EXPECT_EQ(rules::errorKey("receipt_quantity_exceeded"), "errors_invalid_quantity");
    EXPECT_EQ(rules::errorKey("handoff_quantity_exceeded"), "errors_invalid_quantity");
    EXPECT_EQ(rules::errorKey("something_new"), "errors_something_new");
}

TEST(AcquisitionEditorRules, TheSavePayloadDropsLabelsAndShapesHandoffsAndReceipts) {
    const Json order{{"vendor_id", "v1"}, {"vendor_id_label", "Book House"}, {"lines", Json::array()}};
    const auto plain = rules::savePlan("requests", "order", order);
    EXPECT_EQ(plain.payload, (Json{{"vendor_id", "v1"}, {"lines", Json::array()}}));
    EXPECT_FALSE(plain.errorKey);

    // A receipt sends every order line, with 0 where nothing was typed.
    const Json receipt{{"lines", Json::array({Json{{"id", "l1"}, {"title", "A"}, {"accepted_quantity", 2}},
                                              Json{{"id", "l2"}, {"title", "B"}}})}};
    EXPECT_EQ(rules::savePlan("orders", "receive", receipt).payload["lines"],
              Json::array({Json{{"order_line_id", "l1"}, {"accepted_quantity", 2}, {"rejected_quantity", 0}},
                           Json{{"order_line_id", "l2"}, {"accepted_quantity", 0}, {"rejected_quantity", 0}}}));

    // A hand-off needs prepared copies that number the quantity.
    Json handoff{{"receipt_line_id", "a"}, {"quantity", "3"},
                 {"catalog_payload", Json{{"copyRows", Json::array({Json::object(), Json::object(), Json::object()})}}}};
    auto prepared = rules::savePlan("receipts", "handoff", handoff);
    EXPECT_FALSE(prepared.errorKey);
    EXPECT_EQ(prepared.payload["quantity"], 3);
    handoff["quantity"] = "2";
    EXPECT_EQ(rules::savePlan("receipts", "handoff", handoff).errorKey, "errors_selectionRequired");
    handoff["quantity"] = 3;
    handoff["catalog_payload"] = nullptr;
    EXPECT_EQ(rules::savePlan("receipts", "handoff", handoff).errorKey, "errors_selectionRequired");

    EXPECT_EQ(rules::savePlan("requests", "create", Json{{"lines", Json::array()}}).errorKey, "errors_required");
}

TEST(AcquisitionEditorRules, TheSummaryListsPresentValuesInOrderWithAmountsAndDates) {
    const AcquisitionItem order(Json{{"number", "PO-1"},
                                     {"vendor_name", "Book House"},
                                     {"total_minor", 125000},
                                     {"document_date", "2026-03-05"},
                                     {"expense_status", "missing"},
                                     {"lines", Json::array({Json{{"title", "Atlas"}, {"quantity", 2},
                                                                 {"unit_amount_minor", 1999}}})}});
    EXPECT_EQ(rules::summaryEntries(AppLanguage::English, order, "d/m/Y"),
              (std::vector<std::string>{"Number: PO-1", "Vendor: Book House", "Atlas\nQuantity: 2 · Unit price: 19.99",
                                        "Total: 1250.00", "Date: 05/03/2026", "Recorded expense: Unavailable"}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
