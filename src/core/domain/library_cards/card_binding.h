#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora::library_cards {

struct CardTemplate;

// Card texts hold data bindings: "{{", optional blanks, a key of ASCII letters, digits, "_", ".",
// ":" and "-", optional blanks, "}}" (letter case counts). A text may mix any number of them with
// plain text.
struct CardBinding {
    std::size_t begin = 0;  // byte offset of "{{"
    std::size_t end = 0;    // one past "}}"
    std::string_view key;
};

bool isBindingKeyCharacter(char c);
// Letters, digits, "_", ".", ":" and "-" only, at least one.
bool isBindingKeyText(std::string_view text);
// Every binding of the text, left to right.
std::vector<CardBinding> findBindings(std::string_view text);
// The text with each binding replaced by `valueOf(key)`; everything else unchanged.
std::string replaceBindings(std::string_view text, const std::function<std::string(std::string_view key)>& valueOf);
// The key when the trimmed text is one binding and nothing else, else the trimmed text.
std::string bindingKey(std::string_view value);
// The same for a stored value, by its text form.
std::string bindingKeyOfValue(const nlohmann::ordered_json& value);

// "organization_name", "member_name", ... "join_date": every key set starts with them.
const std::vector<std::string>& baseBindingKeys();

// An insertion-ordered set of keys: a key added twice keeps its first place.
class BindingKeySet {
public:
    BindingKeySet() = default;
    // Starts with the base keys.
    static BindingKeySet withBaseKeys();
    void add(std::string_view key);
    const std::vector<std::string>& keys() const { return _keys; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::vector<std::string> _keys;
    std::unordered_set<std::string, KeyHash, std::equal_to<>> _seen;
};

// Where a stored element names bindings: its values of these keys (null when missing) and whether
// it has a "bindings" entry. A reader that walks the element anyway fills it in the same pass.
struct ElementBindingSources {
    const nlohmann::ordered_json* value = nullptr;
    const nlohmann::ordered_json* label = nullptr;
    const nlohmann::ordered_json* binding = nullptr;
    const nlohmann::ordered_json* source = nullptr;
    const nlohmann::ordered_json* dataSource = nullptr;       // "data_source"
    const nlohmann::ordered_json* dataSourceCamel = nullptr;  // "dataSource"
    const nlohmann::ordered_json* data = nullptr;
    const nlohmann::ordered_json* type = nullptr;
    const nlohmann::ordered_json* bindings = nullptr;
    // Takes `value` when `key` is one of the keys above; false otherwise.
    bool take(std::string_view key, const nlohmann::ordered_json& value);
};
void addPreviewFieldsFromSources(BindingKeySet& keys, const ElementBindingSources& sources);

// The keys of the bindings in the value's text; with `allowPlain` and no binding at all, the
// whole trimmed text when it is made of key characters alone.
void addPreviewFieldsFromText(BindingKeySet& keys, const nlohmann::ordered_json& value, bool allowPlain);
// The keys a stored element names: its "value" and "label" bindings, its "binding", "source",
// "data_source" and "dataSource", its "bindings" lists, what a barcode or QR code encodes and
// "member_photo" for a member photo.
void addPreviewFieldsFromElement(BindingKeySet& keys, const nlohmann::ordered_json& element);
// Each item of map["bindings"] when that is a list.
void addPreviewFieldsFromBindings(BindingKeySet& keys, const nlohmann::ordered_json& map);
// The template's preview fields and the keys its front and (with a back) back elements use.
void addTemplateBindingKeys(BindingKeySet& keys, const CardTemplate& cardTemplate);

// The key set of a list of templates: what "Fetch Member Data" asks the service to sample.
std::vector<std::string> libraryCardPreviewFields(const std::vector<CardTemplate>& templates);
// The key set of a stored template's JSON (its sides, its "data" bindings and its own).
std::vector<std::string> previewFieldsFromJson(const nlohmann::ordered_json& templateJson);
void addPreviewFieldsFromJson(BindingKeySet& keys, const nlohmann::ordered_json& templateJson);

}  // namespace shelvora::library_cards
