#include "features/library_cards/domain/card_designer_state.h"

#include <algorithm>
#include <set>

namespace shelvora::library_cards {
namespace {

std::string trimmedText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::size_t index(DesignerField field) { return static_cast<std::size_t>(field); }

// Stored records and imported packages may repeat an id; every edit finds an element by id, so a
// repeat is renamed with the first free "-N" suffix.
CardElements uniqueIds(const CardElements& elements) {
    std::set<std::string> seen;
    std::vector<CardElement> renamed;
    bool changed = false;
    for (const CardElement& element : *elements) {
        std::string id = element.id;
        for (int suffix = 2; seen.contains(id); ++suffix) id = element.id + "-" + std::to_string(suffix);
        seen.insert(id);
        changed = changed || id != element.id;
        renamed.push_back(id == element.id ? element : element.copyWith({.id = id}));
    }
    return changed ? makeCardElements(std::move(renamed)) : elements;
}

}  // namespace

bool isUsableStaticImageSize(std::uintmax_t bytes) { return bytes <= kMaxStaticImageBytes; }

CardDesignerState::CardDesignerState(const CardTemplate& opened, std::function<std::int64_t()> nowMicros)
    : _draft(opened.copyWith({.elements = uniqueIds(opened.elements), .backElements = uniqueIds(opened.backElements)})),
      _openedName(opened.name),
      _nowMicros(std::move(nowMicros)),
      _cardUnit(opened.cardUnit == "in" ? "inch" : opened.cardUnit) {
    _fields[index(DesignerField::Name)] = opened.name;
    _fields[index(DesignerField::Description)] = opened.description;
    const auto shown = [&](double cm) { return formatDesignerNumber(convertDesignerUnit("cm", _cardUnit, cm)); };
    _fields[index(DesignerField::Width)] = shown(opened.cardWidthCm);
    _fields[index(DesignerField::Height)] = shown(opened.cardHeightCm);
    _fields[index(DesignerField::Radius)] = shown(opened.cornerRadiusCm);
    _fields[index(DesignerField::SafeMargin)] = shown(opened.safeMargin);
}

const std::string& CardDesignerState::fieldText(DesignerField field) const { return _fields[index(field)]; }

const std::vector<CardElement>& CardDesignerState::sideElements() const {
    return _side == PreviewSide::Back ? *_draft.backElements : *_draft.elements;
}

CardColor CardDesignerState::sideBackground() const {
    return _side == PreviewSide::Back ? _draft.backBackgroundColor : _draft.backgroundColor;
}

std::optional<CardElement> CardDesignerState::selectedElement() const {
    if (!_selectedId) return std::nullopt;
    for (const CardElement& element : sideElements()) {
        if (element.id == *_selectedId) return element;
    }
    return std::nullopt;
}

std::string CardDesignerState::selectedPreset() const {
    return selectedCardSizePreset(fieldText(DesignerField::Width), fieldText(DesignerField::Height), _cardUnit);
}

void CardDesignerState::setFieldText(DesignerField field, std::string text) {
    _fields[index(field)] = std::move(text);
    syncSettings(field);
}

void CardDesignerState::rewriteField(DesignerField field, const std::string& text) { setFieldText(field, text); }

// Only the edited field is read back: the other number fields show stored values, possibly
// rounded for another unit, and reading them again would move the card by that rounding.
void CardDesignerState::syncSettings(DesignerField edited) {
    CardTemplate::Changes changes;
    const std::string name = trimmedText(fieldText(DesignerField::Name));
    changes.name = name.empty() ? _openedName : name;
    changes.description = trimmedText(fieldText(DesignerField::Description));
    const auto accepted = [&](DesignerField field, bool positive) -> std::optional<double> {
        if (field != edited) return std::nullopt;
        const auto number = parseDesignerNumber(fieldText(field));
        if (!number || (positive ? *number <= 0 : *number < 0)) return std::nullopt;
        return convertDesignerUnit(_cardUnit, "cm", *number);
    };
    changes.cardWidthCm = accepted(DesignerField::Width, true);
    changes.cardHeightCm = accepted(DesignerField::Height, true);
    changes.cornerRadiusCm = accepted(DesignerField::Radius, false);
    changes.safeMargin = accepted(DesignerField::SafeMargin, false);
    changes.cardUnit = _cardUnit;
    _draft = _draft.copyWith(changes);
}

void CardDesignerState::setCardUnit(const std::string& unit) {
    const std::string next = unit == "in" ? "inch" : unit;
    if (next == _cardUnit) return;
    const std::string previous = _cardUnit;
    _cardUnit = next;
    _draft = _draft.copyWith({.cardUnit = next});
    const std::pair<DesignerField, double> fields[] = {
        {DesignerField::Width, _draft.cardWidthCm},
        {DesignerField::Height, _draft.cardHeightCm},
        {DesignerField::Radius, _draft.cornerRadiusCm},
        {DesignerField::SafeMargin, _draft.safeMargin},
    };
    // The fields show the stored values in the new unit; the values themselves stay as they are, so
    // looking at a card in another unit never rounds its size. A number the card refused is
    // converted as typed.
    for (const auto& [field, cm] : fields) {
        const auto typed = parseDesignerNumber(fieldText(field));
        const bool positive = field == DesignerField::Width || field == DesignerField::Height;
        const bool accepted = typed && (positive ? *typed > 0 : *typed >= 0);
        const double shown = accepted || !typed ? convertDesignerUnit("cm", next, cm)
                                                : convertDesignerUnit(previous, next, *typed);
        _fields[index(field)] = formatDesignerNumber(shown);
    }
}

void CardDesignerState::applyCardSizePreset(const std::string& presetId) {
    const auto& presets = cardSizePresets();
    const auto preset = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.id == presetId; });
    if (preset == presets.end() || preset->custom) return;
    setCardUnit("cm");
    rewriteField(DesignerField::Width, formatDesignerNumber(preset->widthCm));
    rewriteField(DesignerField::Height, formatDesignerNumber(preset->heightCm));
}

void CardDesignerState::setRoundedCorners(bool rounded) {
    if (!rounded) {
        _draft = _draft.copyWith({.roundedCorners = false, .cornerRadiusCm = 0.0});
        rewriteField(DesignerField::Radius, "0");
        return;
    }
    const double radius = _draft.cornerRadiusCm > 0 ? _draft.cornerRadiusCm : 0.2;
    _draft = _draft.copyWith({.roundedCorners = true, .cornerRadiusCm = radius});
    if (trimmedText(fieldText(DesignerField::Radius)) == "0") {
        rewriteField(DesignerField::Radius, formatDesignerNumber(convertDesignerUnit("cm", _cardUnit, 0.2)));
    }
}

void CardDesignerState::setLayoutHasBack(bool hasBack) {
    _draft = _draft.copyWith({.hasBack = hasBack});
    if (!hasBack && _side == PreviewSide::Back) {
        _side = PreviewSide::Front;
        _selectedId.reset();
        _guides.clear();
    }
}

void CardDesignerState::storeSide(std::vector<CardElement> elements) {
    _draft = _draft.copyWithElementsForSide(_side, makeCardElements(std::move(elements)));
}

std::string CardDesignerState::freeId(const std::string& base) const {
    const auto taken = [&](const std::string& id) {
        return std::any_of(sideElements().begin(), sideElements().end(), [&](const auto& e) { return e.id == id; });
    };
    std::string id = base;
    for (int suffix = 2; taken(id); ++suffix) id = base + "-" + std::to_string(suffix);
    return id;
}

void CardDesignerState::addElement(const std::string& type, std::optional<std::string> value) {
    CardElement element = CardElement::forType(freeId(type + "-" + std::to_string(_nowMicros())), type);
    if (value) element = element.copyWith({.value = *value});
    std::vector<CardElement> elements = sideElements();
    elements.push_back(element);
    storeSide(std::move(elements));
    _selectedId = element.id;
}

void CardDesignerState::updateElement(const CardElement& element) {
    const double height = _draft.designHeight();
    CardElement result = snapElementToGrid(element, _snapStepMm, _draft);
    result = clampElementToCanvas(scannerSafeElement(result), height);
    _guides = alignmentGuidesForElement(result, sideElements(), height);
    std::vector<CardElement> elements = sideElements();
    bool found = false;
    for (CardElement& current : elements) {
        if (current.id == result.id) {
            current = result;
            found = true;
        }
    }
    if (found) storeSide(std::move(elements));
}

void CardDesignerState::select(std::optional<std::string> id) {
    _selectedId = std::move(id);
    _guides.clear();
}

void CardDesignerState::removeSelected() {
    if (!_selectedId) return;
    std::vector<CardElement> elements = sideElements();
    std::erase_if(elements, [&](const CardElement& e) { return e.id == *_selectedId; });
    storeSide(std::move(elements));
    _selectedId.reset();
}

void CardDesignerState::duplicateSelected() {
    const auto selected = selectedElement();
    if (!selected) return;
    const double height = _draft.designHeight();
    const std::string id = freeId(selected->type + "-" + std::to_string(_nowMicros()));
    const CardElement copy = selected->copyWith(
        {.id = id,
         .x = std::clamp(selected->x + 16, 0.0, std::max(0.0, kCardDesignWidth - selected->width)),
         .y = std::clamp(selected->y + 16, 0.0, std::max(0.0, height - selected->height))});
    std::vector<CardElement> elements = sideElements();
    elements.push_back(copy);
    storeSide(std::move(elements));
    _selectedId = id;
}

void CardDesignerState::moveSelectedLayer(const std::string& where) {
    if (!_selectedId) return;
    std::vector<CardElement> elements = sideElements();
    const auto found = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.id == *_selectedId; });
    if (found == elements.end()) return;
    const int n = static_cast<int>(elements.size());
    const int i = static_cast<int>(found - elements.begin());
    int target = i;
    if (where == "front") target = n - 1;
    else if (where == "back") target = 0;
    else if (where == "forward") target = std::min(n - 1, i + 1);
    else if (where == "backward") target = std::max(0, i - 1);
    if (target == i) return;
    CardElement moving = *found;
    elements.erase(found);
    elements.insert(elements.begin() + target, std::move(moving));
    storeSide(std::move(elements));
}

void CardDesignerState::setBackgroundColor(CardColor color) { _draft = _draft.copyWithBackgroundForSide(_side, color); }

void CardDesignerState::replaceStaticImage(const std::string& id, const std::string& path) {
    for (const CardElement& element : sideElements()) {
        if (element.id == id && element.type == "static_image") {
            updateElement(element.copyWith({.value = path}));
            return;
        }
    }
}

void CardDesignerState::setSide(PreviewSide side) {
    _side = side;
    _selectedId.reset();
    _guides.clear();
}

CardTemplate CardDesignerState::save() const {
    const std::string name = trimmedText(fieldText(DesignerField::Name));
    return _draft.copyWith({.name = name.empty() ? _openedName : name,
                            .description = trimmedText(fieldText(DesignerField::Description)),
                            .cardUnit = _cardUnit});
}

}  // namespace shelvora::library_cards
