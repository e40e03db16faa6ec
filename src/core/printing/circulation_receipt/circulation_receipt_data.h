#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class Clock;

// One copy of a transaction memo. Every field but `message` holds a value or "-"; dates stay in
// the text form they arrived in and are formatted only when printed.
struct CirculationReceiptItem {
    std::string title;
    std::string accessionNumber;
    std::string transactionId;
    std::string status;
    std::string previousDueAt;
    std::string dueAt;
    std::string issuedAt;
    std::string returnedAt;
    std::string message;
};

// The content of the memo printed after a batch at the circulation desk.
struct CirculationReceiptData {
    std::string transactionType;  // "ISSUE", "RETURN", "RENEW" or "RESERVE"
    std::string organizationName;
    std::string libraryName;
    std::string processedBy;
    std::string memberName;
    std::string memberId;
    std::string membershipPlanName;
    std::chrono::system_clock::time_point createdAt;
    long long successCount = 0;
    long long failedCount = 0;
    std::vector<CirculationReceiptItem> items;
    std::string languageCode;

    struct Inputs {
        std::string_view type;  // "issue", "return", "renew" or "reserve"
        std::string_view organizationName;
        std::string_view libraryName;
        std::string_view processedBy;
        nlohmann::json member;      // the member at the desk, or null
        nlohmann::json queuedRows;  // the desk's rows that took part
        nlohmann::json result;      // the desk batch answer
        std::string_view languageCode;
    };
    // Reads the clock once, for createdAt.
    static CirculationReceiptData fromTransaction(const Inputs& inputs, const Clock& clock);

    // The first line's transaction id, else "TEMP-" and createdAt in epoch milliseconds.
    std::string receiptNumber() const;
    // Text runs right to left for Arabic, Urdu, Persian and Hebrew.
    bool rightToLeft() const;
};

// The height of a thermal memo page in millimetres, estimated from its content: 88, plus per
// line 15, the title's and message's wrapped lines and one step per printed date; held between
// 110 and 3000.
double circulationReceiptThermalHeightMm(const CirculationReceiptData& data);

// A date as the memo prints it: "-" for blank or "-", text that is not an ISO-8601 date-time
// unchanged, else the machine's local time in the language's numeric date and hour-minute
// patterns ("yyyy-MM-dd HH:mm" for a language without date data).
std::string formatCirculationReceiptDate(std::string_view text, std::string_view languageCode);

}  // namespace shelvora
