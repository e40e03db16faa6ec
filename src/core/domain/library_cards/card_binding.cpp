#include "core/domain/library_cards/card_binding.h"

#include "core/utils/text.h"
#include "core/domain/library_cards/card_template.h"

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
    bool found = false;
    std::size_t from = 0;
    while ((from = trimmed.find("{{", from)) != std::string_view::npos) {
        if (const auto binding = bindingAt(trimmed, from)) {
            keys.add(binding->key);
            found = true;
            from = binding->end;
        } else {
            ++from;
        }
    }
    if (allowPlain && !found && isBindingKeyText(trimmed)) keys.add(trimmed);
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
    if (_seen.find(key) != _seen.end()) return;
    _seen.emplace(key);
    _keys.emplace_back(key);
}

void addPreviewFieldsFromText(BindingKeySet& keys, const Json& value, bool allowPlain) {
    if (value.is_string()) {
        addBindingKeysOfText(keys, value.get_ref<const std::string&>(), allowPlain);
        return;
    }
    const auto text = cardValueText(value);
    if (text) addBindingKeysOfText(keys, *text, allowPlain);
}

bool ElementBindingSources::take(std::string_view key, const Json& entry) {
    const Json* stored = entry.is_null() ? nullptr : &entry;
    switch (key.size()) {
        case 4:
            if (key == "type") return type = stored, true;
            if (key == "data") return data = stored, true;
            return false;
        case 5:
            if (key == "value") return value = stored, true;
            if (key == "label") return label = stored, true;
            return false;
        case 6: return key == "source" ? (source = stored, true) : false;
        case 7: return key == "binding" ? (binding = stored, true) : false;
        case 8: return key == "bindings" ? (bindings = stored, true) : false;
        case 10: return key == "dataSource" ? (dataSourceCamel = stored, true) : false;
        case 11: return key == "data_source" ? (dataSource = stored, true) : false;
        default: return false;
    }
}

void addPreviewFieldsFromSources(BindingKeySet& keys, const ElementBindingSources& sources) {
    static const Json kMissing;
    const auto at = [](const Json* value) -> const Json& { return value ? *value : kMissing; };
    addPreviewFieldsFromText(keys, at(sources.value), false);
    addPreviewFieldsFromText(keys, at(sources.label), false);
    for (const Json* source : {sources.binding, sources.source, sources.dataSource, sources.dataSourceCamel}) {
        addPreviewFieldsFromText(keys, at(source), true);
    }
    if (sources.bindings && sources.bindings->is_array()) {
        for (const auto& item : *sources.bindings) addPreviewFieldsFromText(keys, item, true);
    }
    if (sources.data) addPreviewFieldsFromBindings(keys, *sources.data);
    const std::string_view type =
        sources.type && sources.type->is_string() ? std::string_view(sources.type->get_ref<const std::string&>()) : "";
    if (type == "barcode" || type == "qr_code") {
        std::string encoded;
        for (const Json* candidate :
             {sources.value, sources.binding, sources.source, sources.dataSource, sources.dataSourceCamel}) {
            if (const auto text = cardValueText(at(candidate))) {
                encoded = *text;
                break;
            }
        }
        addEncodedKey(keys, encoded);
    }
    if (type == "member_photo") keys.add("member_photo");
}

void addPreviewFieldsFromElement(BindingKeySet& keys, const Json& element) {
    if (!element.is_object()) return;
    ElementBindingSources sources;
    for (auto it = element.begin(); it != element.end(); ++it) sources.take(it.key(), *it);
    addPreviewFieldsFromSources(keys, sources);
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
