#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::circulation_batch {

// The most ids one desk batch processes; later ids get no result.
inline constexpr std::size_t kMaxBatchItems = 100;

// What one id of a batch came to: the operation's result, or the error that stopped it.
struct ItemOutcome {
    std::optional<nlohmann::ordered_json> item;
    std::exception_ptr error;
};

// The text form of an error as the desk shows it in a failed item: "Bad state: " before a
// refusal's sentence, "Invalid argument(s): " before malformed input, any other error as it is.
std::string errorText(const std::exception& error);

// Runs the operation for the first 100 ids, one after another. Each id gets {idKey: id, "status":
// successStatus, "item": result}, or {idKey: id, "status": "failed", "message": the error's text
// form, and a refusal's "code" and named "values" when it has them}; a failure neither stops the batch nor undoes earlier items. Answers {"message": "Batch
// completed.", "success", "failed", "items"}.
nlohmann::ordered_json run(const std::vector<std::string>& ids, const std::string& idKey,
                           const std::string& successStatus,
                           const std::function<nlohmann::ordered_json(const std::string& id)>& operation);

// The same answer from one call for the first 100 ids together, which answers one outcome per id
// in order. When the call itself fails, every id fails with its error; an id it gave no outcome
// for fails as well.
nlohmann::ordered_json runTogether(
    const std::vector<std::string>& ids, const std::string& idKey, const std::string& successStatus,
    const std::function<std::vector<ItemOutcome>(const std::vector<std::string>& ids)>& operation);

}  // namespace shelvora::circulation_batch
