#include "core/services/caller_failure_text.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/errors.h"
#include "core/services/storage_failure.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

std::exception_ptr parseFailure() {
    try {
        (void)nlohmann::json::parse("{\"a\":");
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(CallerFailureTextTest, OwnSentencesPassAndTechnicalTextsBecomeThePlainSentence) {
    const std::string fallback = kUnexpectedFailureText;
    const struct {
        const char* name;
        std::exception_ptr failure;
        std::string shown;
    } cases[] = {
        {"state refusal", std::make_exception_ptr(StateError("Member not found.")), "Member not found."},
        {"argument refusal", std::make_exception_ptr(std::invalid_argument("Enter a valid email address.")),
         "Enter a valid email address."},
        {"format refusal", std::make_exception_ptr(FormatError("The file is not a backup.")), "The file is not a backup."},
        {"engine", std::make_exception_ptr(sqlite::SqliteError(19, 1299, "NOT NULL constraint failed: account_payments.payment_date")),
         fallback},
        {"json", parseFailure(), fallback},
        {"file system",
         std::make_exception_ptr(std::filesystem::filesystem_error("open", "/home/rita/secret.txt",
                                                                   std::make_error_code(std::errc::permission_denied))),
         fallback},
        {"memory", std::make_exception_ptr(std::bad_alloc()), fallback},
        {"engine, disk full", std::make_exception_ptr(sqlite::TransactionAbortedError(13, 13, "database or disk is full")),
         kDatabaseDiskFullText},
        {"file write, disk full",
         std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category(), "cannot write /data/x.json")),
         kDatabaseDiskFullText},
        {"export, disk full", std::make_exception_ptr(sqlite::SqliteError(1, 1, "database or disk is full")),
         kDatabaseDiskFullText},
        {"out of range", std::make_exception_ptr(std::out_of_range("vector::_M_range_check")), fallback},
        {"non-standard", std::make_exception_ptr(42), fallback},
        {"none", nullptr, fallback},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(callerFailureText(c.failure, "Test"), c.shown) << c.name;
    }
    EXPECT_EQ(callerFailureText(sqlite::SqliteError(1, 1, "no such table: users"), "Test", "Sign-in failed."),
              "Sign-in failed.");
}

TEST(CallerFailureTextTest, ARefusedArgumentEchoesAtMostEightyCharactersOfItsValue) {
    try {
        refuseArgument("email", "Expected an email address", std::string(1'000'000, 'x'));
        FAIL() << "no refusal";
    } catch (const std::invalid_argument& refused) {
        const std::string text = refused.what();
        EXPECT_TRUE(text.starts_with("Invalid argument (email): Expected an email address: xxx")) << text;
        EXPECT_LT(text.size(), 160u);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
