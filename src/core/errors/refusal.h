#pragma once

#include <string>
#include <utility>
#include <vector>

namespace shelvora {

// The named values a refusal's sentence is built from ("count" -> "3").
using RefusalValues = std::vector<std::pair<std::string, std::string>>;

// What a refusal carries beside its English sentence: a stable snake_case code (empty when the
// thrower has none yet) and the values its sentence names, so screens can say it in their language.
class Refusal {
public:
    Refusal() = default;
    Refusal(std::string code, RefusalValues values) : _code(std::move(code)), _values(std::move(values)) {}

    const std::string& refusalCode() const { return _code; }
    const RefusalValues& refusalValues() const { return _values; }

private:
    std::string _code;
    RefusalValues _values;
};

}  // namespace shelvora
