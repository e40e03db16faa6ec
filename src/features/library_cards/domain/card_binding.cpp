#include "features/library_cards/domain/card_binding.h"

#include "core/utils/text.h"
#include "features/library_cards/domain/card_template.h"

namespace shelvora::library_cards {

namespace {

bool isBindingBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The binding that starts with "{{" at `from`, if the text holds one there.
std::optional<CardBinding> bindingAt(std::string_view text, std::size_t from) {
    std::size_t i = from + 2;
    while (i < text.size() && isBindingBlank(text[i])) ++i;
    const std::size_t keyBegin = i;
    while (i < text.size() && isBindingKeyCharacter(text[i])) ++i;
    if (i == keyBegin) return std::nullopt;
    const std::size_t keyEnd = i;
    while (i < text.size() && isBindingBlank(text[i])) ++i;
    if (i + 1 >= text.size() || text[i] != '}' || text[i + 1] != '}') return std::nullopt;
    return CardBinding{from, i + 2, text.substr(keyBegin, keyEnd - keyBegin)};
}

void addBindingKeysOfText(BindingKeySet& keys, std::string_view text, bool allowPlain) {
    const std::string_view trimmed = trimView(text);
    if (trimmed.empty()) return;
    const auto bindings = findBindings(trimmed);
    for (const auto& binding : bindings) keys.add(binding.key);
    if (allowPlain && bindings.empty() && isBindingKeyText(trimmed)) keys.add(trimmed);
}

// What a barcode or QR code encodes, or "barcode" when it names nothing.
void addEncodedKey(BindingKeySet& keys, std::string_view value) {
    const std::string key = bindingKey(value);
    keys.add(key.empty() ? std::string_view("barcode") : std::string_view(key));
}

void addDesignerElementKeys(BindingKeySet& keys, const CardElement& element) {
    addBindingKeysOfText(keys, element.value, false);
    if (element.type == "barcode" || element.type == "qr_code") addEncodedKey(keys, element.value);
    if (element.type == "member_photo") keys.add("member_photo");
}

}  // namespace

bool isBindingKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == ':' || c == '-';
}

bool isBindingKeyText(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!isBindingKeyCharacter(c)) return false;
    }
    return true;
}

std::vector<CardBinding> findBindings(std::string_view text) {
    std::vector<CardBinding> bindings;
    std::size_t from = 0;
    while ((from = text.find("{{", from)) != std::string_view::npos) {
        if (const auto binding = bindingAt(text, from)) {
            bindings.push_back(*binding);
            from = binding->end;
        } else {
            ++from;
        }
    }
    return bindings;
}

std::string replaceBindings(std::string_view text, const std::function<std::string(std::string_view key)>& valueOf) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& binding : findBindings(text)) {
        out.append(text.substr(copied, binding.begin - copied));
        out += valueOf(binding.key);
        copied = binding.end;
    }
    out.append(text.substr(copied));
    return out;
}

std::string bindingKey(std::string_view value) {
    const std::string_view trimmed = trimView(value);
    if (startsWith(trimmed, "{{")) {
        if (const auto binding = bindingAt(trimmed, 0); binding && binding->end == trimmed.size()) {
            return std::string(binding->key);
        }
    }
    return std::string(trimmed);
}

std::string bindingKeyOfValue(const Json& value) { return bindingKey(cardValueText(value).value_or("")); }

const std::vector<std::string>& baseBindingKeys() {
    static const std::vector<std::string> kKeys{
        "organization_name", "member_name", "membership_no",   "barcode", "member_photo", "member_type",
        "membership_plan",   "email",       "phone",           "address", "expiry_date",  "join_date"};
    return kKeys;
}

BindingKeySet BindingKeySet::withBaseKeys() {
    BindingKeySet keys;
    for (const auto& key : baseBindingKeys()) keys.add(key);
    return keys;
}

void BindingKeySet::add(std::string_view key) {
    std::string text(key);
    if (_seen.insert(text).second) _keys.push_back(std::move(text));
}

void addPreviewFieldsFromText(BindingKeySet& keys, const Json& value, bool allowPlain) {
    const auto text = cardValueText(value);
    if (text) addBindingKeysOfText(keys, *text, allowPlain);
}

void addPreviewFieldsFromElement(BindingKeySet& keys, const Json& element) {
    addPreviewFieldsFromText(keys, cardValueAt(element, "value"), false);
    addPreviewFieldsFromText(keys, cardValueAt(element, "label"), false);
    static constexpr std::string_view kSourceKeys[] = {"binding", "source", "data_source", "dataSource"};
    for (const auto key : kSourceKeys) addPreviewFieldsFromText(keys, cardValueAt(element, key), true);
    addPreviewFieldsFromBindings(keys, element);
    addPreviewFieldsFromBindings(keys, cardValueAt(element, "data"));
    const std::string type = cardTextAt(element, "type").value_or("");
    if (type == "barcode" || type == "qr_code") {
        std::string encoded;
        for (const auto key : {std::string_view("value"), std::string_view("binding"), std::string_view("source"),
                               std::string_view("data_source"), std::string_view("dataSource")}) {
            if (const auto text = cardTextAt(element, key)) {
                encoded = *text;
                break;
            }
        }
        addEncodedKey(keys, encoded);
    }
    if (type == "member_photo") keys.add("member_photo");
}

void addPreviewFieldsFromBindings(BindingKeySet& keys, const Json& map) {
    const Json& bindings = cardValueAt(map, "bindings");
    if (!bindings.is_array()) return;
    for (const auto& item : bindings) addPreviewFieldsFromText(keys, item, true);
}

void addTemplateBindingKeys(BindingKeySet& keys, const CardTemplate& cardTemplate) {
    for (const auto& key : cardTemplate.previewFields) keys.add(key);
    for (const auto& element : *cardTemplate.elements) addDesignerElementKeys(keys, element);
    if (!cardTemplate.hasBack) return;
    for (const auto& element : *cardTemplate.backElements) addDesignerElementKeys(keys, element);
}

std::vector<std::string> libraryCardPreviewFields(const std::vector<CardTemplate>& templates) {
    BindingKeySet keys = BindingKeySet::withBaseKeys();
    for (const auto& cardTemplate : templates) addTemplateBindingKeys(keys, cardTemplate);
    return keys.keys();
}

void addPreviewFieldsFromJson(BindingKeySet& keys, const Json& templateJson) {
    const Json& sides = cardValueAt(templateJson, "sides");
    if (sides.is_object()) {
        for (const auto& side : sides) {
            const Json& elements = cardValueAt(side, "elements");
            if (!elements.is_array()) continue;
            for (const auto& element : elements) {
                if (element.is_object()) addPreviewFieldsFromElement(keys, element);
            }
        }
    }
    addPreviewFieldsFromBindings(keys, cardValueAt(templateJson, "data"));
    addPreviewFieldsFromBindings(keys, templateJson);
}

std::vector<std::string> previewFieldsFromJson(const Json& templateJson) {
    BindingKeySet keys = BindingKeySet::withBaseKeys();
    addPreviewFieldsFromJson(keys, templateJson);
    return keys.keys();
}

}  // namespace shelvora::library_cards
