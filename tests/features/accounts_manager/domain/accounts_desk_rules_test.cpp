#include "features/accounts_manager/domain/accounts_desk_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "core/localization/accounts_desk_texts.h"
#include "features/accounts_manager/domain/account_record_form.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace accounts_desk;

const AccountsDeskTexts& english() { return accountsDeskTextsEnglish(); }

}  // namespace

TEST(AccountsDeskMoney, AmountsShowAsHundredthsInTheRowOrPageCurrency) {
    EXPECT_EQ(moneyText(123456, "USD", "INR", "en"), "$1,234.56");
    EXPECT_EQ(moneyText("250", "", "USD", "en"), "$2.50");
    EXPECT_EQ(moneyText("12.5", "", "USD", "en"), "$0.00");
    EXPECT_EQ(moneyText("abc", "usd", "INR", "en"), "$0.00");
    EXPECT_EQ(moneyText(nullptr, "", "USD", "en"), "$0.00");
    // A number gives its whole part; amounts beyond a double's exact range keep every digit.
    EXPECT_EQ(moneyText(199.9, "", "USD", "en"), "$1.99");
    EXPECT_EQ(moneyText(900719925474099312LL, "", "USD", "en"), "$9,007,199,254,740,993.12");
    EXPECT_EQ(moneyText(-500, "", "USD", "en"), "-$5.00");
    // An unknown or missing code still shows the figure.
    EXPECT_EQ(moneyText(1250, "", "", "en"), "12.50");
    EXPECT_EQ(moneyText(1250, "X1", "", "en"), "X1 12.50");
    EXPECT_EQ(pageCurrency(Json{{"currencyCode", "usd"}}, "INR"), "USD");
    EXPECT_EQ(pageCurrency(Json::object(), "inr"), "INR");
}

TEST(AccountsDeskMoney, IntegerRuleReadsNumbersAndWholeNumberText) {
    EXPECT_EQ(integerOf(Json(42)), 42);
    EXPECT_EQ(integerOf(Json(-7.9)), -7);
    EXPECT_EQ(integerOf(Json(" 1250 ")), 1250);
    EXPECT_EQ(integerOf(Json("12.5")), 0);
    EXPECT_EQ(integerOf(Json(true)), 0);
    EXPECT_EQ(integerOf(Json(18446744073709551615ULL)), 0);
    EXPECT_EQ(integerOf(Json(1e300)), 0);
    EXPECT_EQ(integerField(Json{{"total", "3"}}, "total"), 3);
    EXPECT_EQ(integerField(Json::array(), "total"), 0);
}

TEST(AccountsDeskMoney, TypedAmountsAreReadExactly) {
    EXPECT_EQ(parseAmountMinor("0.29"), 29);
    EXPECT_EQ(parseAmountMinor("12.50"), 1250);
    EXPECT_EQ(parseAmountMinor("12.5"), 1250);
    EXPECT_EQ(parseAmountMinor("12"), 1200);
    EXPECT_EQ(parseAmountMinor(".5"), 50);
    EXPECT_EQ(parseAmountMinor("2.345"), 235);  // half away from zero
    EXPECT_EQ(parseAmountMinor("2.344"), 234);
    EXPECT_EQ(parseAmountMinor(" 7 "), 700);
    for (const char* unreadable : {"", ".", "12a", "-5", "1.2.3", "1e3", "1,000", "1234567890123456"}) {
        EXPECT_EQ(parseAmountMinor(unreadable), std::nullopt) << unreadable;
    }
    // The field keeps two decimals at most and stops at the first character that does not fit.
    EXPECT_EQ(filterAmountText("12.345"), "12.34");
    EXPECT_EQ(filterAmountText("12.3.4"), "12.3");
    EXPECT_EQ(filterAmountText("abc"), "");
    EXPECT_EQ(filterAmountText("45x"), "45");
    EXPECT_EQ(amountText(1250), "12.50");
    EXPECT_EQ(amountText(5), "0.05");
    EXPECT_EQ(amountText(0), "0.00");
}

TEST(AccountsDeskLabels, StatusesHaveLabelsAndColours) {
    struct Case {
        const char* value;
        const char* label;
        std::uint32_t colour;
    };
    for (const Case& c : {Case{"draft", "Draft", 0x607D8B}, Case{"unpaid", "Unpaid", 0xB7791F},
                          Case{"partially_paid", "Partially paid", 0xB7791F}, Case{"paid", "Paid", 0x2E7D32},
                          Case{"recorded", "Recorded", 0x2E7D32}, Case{"cancelled", "Cancelled", 0xC62828},
                          Case{"reversed", "Reversed", 0xC62828}, Case{"posted", "Posted", 0x2E7D32},
                          Case{"income", "Income", 0x2E7D32}, Case{"expense", "Expense", 0xE65100},
                          Case{"on_hold", "on_hold", 0x607D8B}, Case{"", "", 0x607D8B}}) {
        EXPECT_EQ(statusLabel(english(), c.value), c.label) << c.value;
        EXPECT_EQ(statusColour(c.value), c.colour) << c.value;
    }
    EXPECT_EQ(statusLabel(accountsDeskTextsArabic(), "paid"), "مدفوعة");
    EXPECT_EQ(rowStatus(Json{{"direction", "income"}}), "income");
    EXPECT_EQ(rowStatus(Json{{"status", "posted"}, {"direction", "income"}}), "posted");
}

TEST(AccountsDeskLabels, EventsDocumentsMaterialTypesAndSections) {
    EXPECT_EQ(eventLabel(english(), "donation_created"), "Donation recorded");
    EXPECT_EQ(eventLabel(english(), "donation_recorded"), "Donation recorded");
    EXPECT_EQ(eventLabel(english(), "fine_waived_by_desk"), "fine waived by desk");
    EXPECT_EQ(documentTypeLabel(AppLanguage::English, "payment_slip"), "Payment acknowledgement");
    EXPECT_EQ(documentTypeLabel(AppLanguage::English, "collection_receipt"), "Payment acknowledgement");
    EXPECT_EQ(documentTypeLabel(AppLanguage::English, "date"), "date");

    CollectionMaterialTypePreset book;
    book.key = "book";
    book.name = "Printed volume";
    EXPECT_EQ(materialTypeLabel(book, AppLanguage::English), "Book");
    book.userDefined = true;
    EXPECT_EQ(materialTypeLabel(book, AppLanguage::English), "Printed volume");
    CollectionMaterialTypePreset dvd;
    dvd.key = "dvd";
    EXPECT_EQ(materialTypeLabel(dvd, AppLanguage::Arabic), "DVD");
    CollectionMaterialTypePreset custom;
    custom.key = "zine";
    custom.name = "Zine";
    EXPECT_EQ(materialTypeLabel(custom, AppLanguage::English), "Zine");

    EXPECT_EQ(sectionOf("invoice"), Section::invoice);
    EXPECT_EQ(sectionOf("anything"), Section::desk);
    EXPECT_EQ(sectionTitle(english(), Section::desk), "Account Desk");
    EXPECT_FALSE(createLabel(english(), Section::desk).has_value());
}

TEST(AccountsDeskCells, RowsShowTheirFallbacks) {
    const Json item{{"donation_kind", "item"}, {"item_type", "book"}};
    EXPECT_EQ(methodCell(item), "book × 0");
    EXPECT_EQ(methodCell(Json{{"donation_kind", "item"}, {"quantity", "3"}}), "— × 3");
    EXPECT_EQ(methodCell(Json::object()), "—");
    EXPECT_EQ(referenceCell(Json{{"reference", "R-1"}}), "R-1");
    EXPECT_EQ(referenceCell(Json{{"invoice_number", ""}}), "—");
    EXPECT_EQ(partyCell(Json{{"party_name_snapshot", "Ada"}}), "Ada");
    EXPECT_EQ(responsibleCell(Json{{"created_by", "u-1"}}), "u-1");
    EXPECT_EQ(dateCell(Json{{"invoice_date", "2026-01-05"}}), "05/01/2026");
    EXPECT_EQ(dateCell(Json{{"transaction_date", "2026-01-05"}}, "Y-m-d"), "2026-01-05");
    EXPECT_EQ(dateCell(Json::object()), "");

    const ListAnswer list = readListAnswer(Json{{"items", Json::array({Json{{"id", 1}}, 5, "x", Json{{"id", 2}}})},
                                                {"total", "7"}});
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.total, 7);
    EXPECT_TRUE(readListAnswer(Json{{"items", "none"}}).rows.empty());
}

TEST(AccountsDeskQuery, FiltersReturnToTheFirstPage) {
    PageQuery query;
    query.goToPage(3);
    EXPECT_EQ(query.offset, 150);
    EXPECT_EQ(query.page(), 3);
    query.chooseTo("2026-03-01");
    EXPECT_EQ(query.offset, 0);
    // A From later than To moves To along; a To earlier than From stays as chosen.
    query.chooseFrom("2026-03-10");
    EXPECT_EQ(query.dateTo, "2026-03-10");
    query.chooseTo("2026-03-02");
    EXPECT_EQ(query.dateFrom, "2026-03-10");
    EXPECT_EQ(query.dateTo, "2026-03-02");

    query.setSearch("  fine ");
    query.chooseStatus("paid");
    query.goToPage(1);
    query.chooseStatus("");
    EXPECT_FALSE(query.status.has_value());
    EXPECT_EQ(query.offset, 0);
    EXPECT_TRUE(query.hasFilters());
    query.clearFilters();
    EXPECT_FALSE(query.hasFilters());
    EXPECT_EQ(query.searchText(), "fine");
    query.setPageSize(25);
    EXPECT_EQ(query.pageSize, 25);
    query.setPageSize(7);
    EXPECT_EQ(query.pageSize, 50);

    EXPECT_EQ(pageCount(0, 50), 1);
    EXPECT_EQ(pageCount(51, 50), 2);
    EXPECT_EQ(pageCount(1000000000LL, 10), 999999);
}

TEST(AccountsDeskKeys, EveryAttemptGetsItsOwnKey) {
    const auto at = std::chrono::system_clock::time_point(std::chrono::microseconds(1760000000000000LL));
    const std::string first = idempotencyKey("invoice", at);
    const std::string second = idempotencyKey("invoice", at);
    EXPECT_EQ(first.rfind("invoice-", 0), 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(idempotencyKey("payment", at + std::chrono::hours(1)), "payment-1760003600000000");
}

TEST(AccountsDeskPermissions, DocumentSettingsNeedBothKeys) {
    std::set<std::string> held = {"accounts.categories.manage"};
    const PermissionCheck holds = [&](std::string_view key) { return held.count(std::string(key)) > 0; };
    EXPECT_FALSE(mayOpenDocumentSettings(holds));
    held.insert("organization.update");
    EXPECT_TRUE(mayOpenDocumentSettings(holds));
}

TEST(AccountRecordFormRules, FingerprintAndCreateDirtyRules) {
    RecordForm form;
    form.kind = "donation";
    form.recordDate = {2026, 1, 5};
    EXPECT_FALSE(form.startedCreate());
    form.quantity = "4";
    form.method = "upi";
    form.party = "   ";
    EXPECT_FALSE(form.startedCreate());
    form.donationKind = "item";
    EXPECT_TRUE(form.startedCreate());
    form.donationKind = "monetary";
    form.title = "Atlas";
    EXPECT_TRUE(form.startedCreate());

    RecordForm edited = RecordForm::forInvoice(
        Json{{"party_name", "Ada"}, {"total_minor", 1250}, {"invoice_date", "2026-01-05T10:00:00Z"},
             {"items", Json::array({Json{{"category_name_snapshot", "Fines"}, {"quantity", 1}}})}},
        {2026, 2, 1}, "inr");
    EXPECT_EQ(edited.amount, "12.50");
    EXPECT_EQ(edited.category, "Fines");
    EXPECT_EQ(edited.currencyCode, "INR");
    EXPECT_EQ(dayText(edited.recordDate), "2026-01-05");
    const std::string opened = edited.fingerprint();
    edited.party = " Ada  ";
    EXPECT_EQ(edited.fingerprint(), opened);
    edited.notes = "Paid later";
    EXPECT_NE(edited.fingerprint(), opened);

    // A record date after the due date moves the due date.
    edited.dueDate = CalendarDate{2026, 1, 10};
    edited.setRecordDate({2026, 1, 20});
    EXPECT_EQ(dayText(*edited.dueDate), "2026-01-20");
}

TEST(AccountRecordFormRules, ValidationAndPayloads) {
    RecordForm form;
    form.kind = "expense";
    form.recordDate = {2026, 3, 4};
    form.currencyCode = "INR";
    form.party = "Stationers";
    form.description = "Paper";
    form.category = "Supplies";
    for (const char* amount : {"0", "0.00", ".", "", "abc"}) {
        form.amount = amount;
        EXPECT_EQ(validateRecord(form), std::vector<RecordFieldError>{RecordFieldError::amount}) << amount;
    }
    form.amount = "0.29";
    EXPECT_TRUE(validateRecord(form).empty());
    const Json payload = *recordPayload(form, "lib-1", "staff-1", "expense-1");
    EXPECT_EQ(payload["amount_minor"], 29);
    EXPECT_EQ(payload["method"], "cash");
    EXPECT_EQ(payload["transaction_date"], "2026-03-04");
    EXPECT_TRUE(payload["reference"].is_null());
    EXPECT_EQ(payload["idempotency_key"], "expense-1");
    EXPECT_FALSE(payload.contains("donation_kind"));
    form.amount = "12a";
    EXPECT_FALSE(recordPayload(form, "lib-1", "staff-1", "k").has_value());

    // An item donation: the amount is not required, the quantity is 1 to 10000.
    form.kind = "donation";
    form.donationKind = "item";
    form.itemType = "book";
    form.title = "  ";
    form.amount = "";
    form.quantity = "10001";
    EXPECT_EQ(validateRecord(form),
              (std::vector<RecordFieldError>{RecordFieldError::title, RecordFieldError::quantity}));
    form.title = "Atlas";
    form.quantity = "10000";
    EXPECT_TRUE(validateRecord(form).empty());
    const Json item = *recordPayload(form, "lib-1", "staff-1", "donation-1");
    EXPECT_EQ(item["amount_minor"], 0);
    EXPECT_EQ(item["method"], "in_kind");
    EXPECT_EQ(item["quantity"], 10000);
    EXPECT_EQ(item["item_title"], "Atlas");
    form.quantity = "0";
    EXPECT_EQ(validateRecord(form), std::vector<RecordFieldError>{RecordFieldError::quantity});
}

TEST(AccountRecordFormRules, AnEditedInvoiceKeepsWhatTheFormDoesNotShow) {
    const Json invoice{{"id", "inv-1"},
                       {"party_name", "Ada"},
                       {"description", "Fines"},
                       {"total_minor", 1800},
                       {"charge_minor", 100},
                       {"discount_minor", 300},
                       {"member_id", "m-1"},
                       {"version", 4},
                       {"items", Json::array({Json{{"category_name_snapshot", "Fines"},
                                                   {"category_id", "c-1"},
                                                   {"description", "Late book"},
                                                   {"quantity", 2},
                                                   {"unit_amount_minor", 500}},
                                              Json{{"category_name_snapshot", "Cards"},
                                                   {"description", "New card"},
                                                   {"quantity", 1},
                                                   {"unit_amount_minor", 1000}}})}};
    RecordForm form = RecordForm::forInvoice(invoice, {2026, 1, 1}, "INR");
    ASSERT_TRUE(form.editing.has_value());
    EXPECT_FALSE(form.editing->linesEditable());
    form.notes = "Waiting for the member";
    const Json payload = *recordPayload(form, "lib-1", "staff-1", "ignored");
    EXPECT_FALSE(payload.contains("idempotency_key"));
    ASSERT_EQ(payload["items"].size(), 2u);
    EXPECT_EQ(payload["items"][0]["category_name"], "Fines");
    EXPECT_EQ(payload["items"][0]["category_id"], "c-1");
    EXPECT_EQ(payload["items"][0]["quantity"], 2);
    EXPECT_EQ(payload["items"][1]["unit_amount_minor"], 1000);
    EXPECT_EQ(payload["charge_minor"], 100);
    EXPECT_EQ(payload["discount_minor"], 300);
    EXPECT_EQ(payload["member_id"], "m-1");
    EXPECT_EQ(payload["version"], 4);
    EXPECT_EQ(payload["notes"], "Waiting for the member");

    // One plain line: the amount and category edit it.
    RecordForm single = RecordForm::forInvoice(
        Json{{"total_minor", 500}, {"items", Json::array({Json{{"quantity", 1}, {"unit_amount_minor", 500}}})}},
        {2026, 1, 1}, "INR");
    EXPECT_TRUE(single.editing->linesEditable());
    single.amount = "7.25";
    single.category = "Fines";
    const Json line = (*recordPayload(single, "lib-1", "staff-1", ""))["items"][0];
    EXPECT_EQ(line["unit_amount_minor"], 725);
    EXPECT_EQ(line["quantity"], 1);
    EXPECT_EQ(RecordForm::forInvoice(Json{{"items", Json::array()}}, {2026, 1, 1}, "INR").category, "");
}

TEST(AccountRecordFormRules, PaymentsUseTheInvoiceCurrencyAndTheOrganizationsDay) {
    const Json invoice{{"id", "inv-1"}, {"balance_minor", 1250}};
    const Json payment = *paymentPayload(invoice, "0.29", "upi", " ", "note ", std::nullopt, "staff-1", {2026, 5, 6},
                                         "usd", "payment-9");
    EXPECT_EQ(payment["amount_minor"], 29);
    EXPECT_EQ(payment["currency_code"], "USD");
    EXPECT_EQ(payment["payment_date"], "2026-05-06");
    EXPECT_TRUE(payment["library_id"].is_null());
    EXPECT_TRUE(payment["reference"].is_null());
    EXPECT_EQ(payment["notes"], "note");
    EXPECT_EQ((*paymentPayload(Json{{"currency_code", "eur"}}, "1", "", "", "", "lib", "s", {2026, 1, 1}, "USD", "k"))
                  ["currency_code"],
              "EUR");
    EXPECT_FALSE(paymentPayload(invoice, "12a", "cash", "", "", "lib", "s", {2026, 1, 1}, "USD", "k").has_value());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
