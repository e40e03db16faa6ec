#include "features/library_cards/domain/card_starters.h"

#include <unordered_set>

#include "core/utils/text.h"

namespace shelvora::library_cards {

namespace {

enum StarterFlag : unsigned { kPlain = 0, kWhiteBox = 1, kMultiline = 2, kShowText = 4 };

struct StarterElementRow {
    const char* id;
    const char* type;
    double x, y, width, height;
    const char* value;
    CardColor color;
    double fontSize;
    int fontWeight;
    unsigned flags;
};

constexpr const char* kLibraryRules =
    "1. Always carry your library card.\n2. Do not share your card.\n3. Report lost cards immediately.\n"
    "4. Show your card to borrow books.";

CardElements starterElements(std::initializer_list<StarterElementRow> rows) {
    std::vector<CardElement> elements;
    elements.reserve(rows.size());
    for (const auto& row : rows) {
        CardElement element;
        element.id = row.id;
        element.type = row.type;
        element.x = row.x;
        element.y = row.y;
        element.width = row.width;
        element.height = row.height;
        element.value = row.value;
        element.color = row.color;
        element.fontSize = row.fontSize;
        element.fontWeight = row.fontWeight;
        if (row.flags & kWhiteBox) element.backgroundColor = kCardWhite;
        element.multiline = (row.flags & kMultiline) != 0;
        element.showText = (row.flags & kShowText) != 0;
        elements.push_back(std::move(element));
    }
    return makeCardElements(std::move(elements));
}

const CardElements& horizontalFront() {
    static const CardElements kElements = starterElements({
        {"brand-bar", "shape", 0, 0, 400, 46, "", 0xFF14B8A6u, 14, 900, kPlain},
        {"org-logo", "organization_logo", 16, 10, 28, 28, "{{organization_logo}}", 0xFF14B8A6u, 14, 900, kWhiteBox},
        {"org-name", "text", 52, 12, 210, 18, "{{organization_name}}", 0xFFFFFFFFu, 12, 900, kPlain},
        {"org-address", "text", 52, 30, 250, 12, "{{organization_address}}", 0xFFCCFBF1u, 8, 800, kPlain},
        {"member-photo", "member_photo", 24, 72, 76, 76, "{{member_photo}}", 0xFF14B8A6u, 14, 900, kWhiteBox},
        {"member-name", "data_field", 122, 68, 210, 28, "{{full_name}}", 0xFF0F172Au, 18, 900, kPlain},
        {"member-type-label", "text", 122, 102, 80, 12, "Member Type", 0xFF475569u, 8, 800, kPlain},
        {"member-type", "data_field", 122, 116, 100, 16, "{{member_type}}", 0xFF475569u, 10, 800, kPlain},
        {"plan-name-label", "text", 236, 102, 60, 12, "Plan", 0xFF475569u, 8, 800, kPlain},
        {"plan-name", "data_field", 236, 116, 120, 16, "{{membership_plan}}", 0xFF14B8A6u, 10, 900, kPlain},
        {"expiry-date-label", "text", 122, 138, 80, 12, "Expiry Date", 0xFF475569u, 8, 800, kPlain},
        {"expiry-date", "data_field", 122, 151, 130, 14, "{{expiry_date}}", 0xFF475569u, 9, 800, kPlain},
        {"member-id-label", "text", 68, 174, 80, 12, "Member ID", 0xFF475569u, 8, 800, kPlain},
        {"member-id-value", "data_field", 130, 172, 248, 14, "{{library_card_number}}", 0xFF0F172Au, 10, 900, kPlain},
        {"barcode", "barcode", 68, 188, 310, 46, "{{library_card_number}}", 0xFF0F172Au, 14, 900, kWhiteBox},
    });
    return kElements;
}

const CardElements& horizontalBack() {
    static const CardElements kElements = starterElements({
        {"rules-title", "text", 24, 22, 180, 20, "Library Rules", 0xFF0F172Au, 14, 900, kPlain},
        {"rules", "text", 24, 48, 230, 76, kLibraryRules, 0xFF334155u, 9, 800, kMultiline},
        {"address-label", "text", 24, 132, 80, 12, "Address", 0xFF475569u, 8, 800, kPlain},
        {"address", "data_field", 24, 146, 230, 32, "{{address}}", 0xFF475569u, 9, 700, kMultiline},
        {"phone-label", "text", 24, 184, 90, 12, "Contact Number", 0xFF475569u, 8, 800, kPlain},
        {"phone", "data_field", 24, 198, 160, 18, "{{phone}}", 0xFF14B8A6u, 10, 900, kPlain},
        {"qr", "qr_code", 300, 94, 64, 64, "{{library_card_number}}", 0xFF0F172Au, 14, 900, kWhiteBox | kShowText},
    });
    return kElements;
}

const CardElements& verticalFront() {
    static const CardElements kElements = starterElements({
        {"brand-bar", "shape", 0, 0, 400, 94, "", 0xFF1D4ED8u, 14, 900, kPlain},
        {"org-logo", "organization_logo", 26, 18, 50, 50, "{{organization_logo}}", 0xFF1D4ED8u, 14, 900, kWhiteBox},
        {"org-name", "text", 88, 22, 260, 24, "{{organization_name}}", 0xFFFFFFFFu, 16, 900, kPlain},
        {"org-address", "text", 88, 52, 260, 16, "{{organization_address}}", 0xFFDBEAFEu, 10, 800, kPlain},
        {"member-photo", "member_photo", 128, 124, 144, 144, "{{member_photo}}", 0xFF1D4ED8u, 14, 900, kWhiteBox},
        {"member-name", "data_field", 44, 288, 312, 34, "{{full_name}}", 0xFF0F172Au, 19, 900, kPlain},
        {"member-type-label", "text", 44, 326, 92, 14, "Member Type", 0xFF475569u, 9, 800, kPlain},
        {"member-type", "data_field", 44, 342, 148, 20, "{{member_type}}", 0xFF475569u, 11, 800, kPlain},
        {"plan-name-label", "text", 208, 326, 80, 14, "Plan", 0xFF475569u, 9, 800, kPlain},
        {"plan-name", "data_field", 208, 342, 148, 20, "{{membership_plan}}", 0xFF1D4ED8u, 11, 900, kPlain},
        {"expiry-date-label", "text", 44, 370, 92, 14, "Expiry Date", 0xFF475569u, 9, 800, kPlain},
        {"expiry-date", "data_field", 44, 386, 160, 18, "{{expiry_date}}", 0xFF475569u, 10, 800, kPlain},
        {"member-id-label", "text", 44, 430, 100, 16, "Member ID", 0xFF475569u, 9, 800, kPlain},
        {"member-id-value", "data_field", 138, 428, 216, 20, "{{library_card_number}}", 0xFF0F172Au, 12, 900, kPlain},
        {"barcode", "barcode", 44, 448, 310, 54, "{{library_card_number}}", 0xFF0F172Au, 14, 900, kWhiteBox},
    });
    return kElements;
}

const CardElements& verticalBack() {
    static const CardElements kElements = starterElements({
        {"rules-title", "text", 30, 34, 260, 26, "Library Rules", 0xFF0F172Au, 16, 900, kPlain},
        {"rules", "text", 30, 72, 330, 134, kLibraryRules, 0xFF334155u, 11, 800, kMultiline},
        {"qr", "qr_code", 140, 232, 120, 120, "{{library_card_number}}", 0xFF0F172Au, 14, 900, kWhiteBox},
        {"address-label", "text", 40, 372, 90, 14, "Address", 0xFF475569u, 9, 800, kPlain},
        {"address", "data_field", 40, 390, 320, 52, "{{address}}", 0xFF475569u, 11, 700, kMultiline},
        {"phone-label", "text", 40, 452, 120, 14, "Contact Number", 0xFF475569u, 9, 800, kPlain},
        {"phone", "data_field", 40, 470, 260, 22, "{{phone}}", 0xFF1D4ED8u, 12, 900, kPlain},
    });
    return kElements;
}

const CardElements& badgeFront() {
    static const CardElements kElements = starterElements({
        {"brand-bar", "shape", 0, 0, 400, 106, "", 0xFF7C3AEDu, 14, 900, kPlain},
        {"org-logo", "organization_logo", 26, 22, 50, 50, "{{organization_logo}}", 0xFF7C3AEDu, 14, 900, kWhiteBox},
        {"org-name", "text", 88, 24, 260, 24, "{{organization_name}}", 0xFFFFFFFFu, 16, 900, kPlain},
        {"org-address", "text", 88, 54, 260, 16, "{{organization_address}}", 0xFFEDE9FEu, 10, 800, kPlain},
        {"badge-label", "text", 54, 124, 292, 28, "VISITOR / BADGE", 0xFF7C3AEDu, 18, 900, kPlain},
        {"member-photo", "member_photo", 128, 168, 136, 136, "{{member_photo}}", 0xFF7C3AEDu, 14, 900, kWhiteBox},
        {"member-name", "data_field", 44, 326, 312, 34, "{{full_name}}", 0xFF0F172Au, 19, 900, kPlain},
        {"member-type-label", "text", 44, 366, 92, 14, "Member Type", 0xFF475569u, 9, 800, kPlain},
        {"member-type", "data_field", 44, 382, 148, 20, "{{member_type}}", 0xFF475569u, 11, 800, kPlain},
        {"plan-name-label", "text", 208, 366, 80, 14, "Plan", 0xFF475569u, 9, 800, kPlain},
        {"plan-name", "data_field", 208, 382, 148, 20, "{{membership_plan}}", 0xFF7C3AEDu, 11, 900, kPlain},
        {"expiry-date-label", "text", 44, 412, 92, 14, "Expiry Date", 0xFF475569u, 9, 800, kPlain},
        {"expiry-date", "data_field", 44, 428, 160, 18, "{{expiry_date}}", 0xFF475569u, 10, 800, kPlain},
        {"member-id-label", "text", 44, 476, 100, 16, "Member ID", 0xFF475569u, 9, 800, kPlain},
        {"member-id-value", "data_field", 138, 474, 216, 20, "{{library_card_number}}", 0xFF0F172Au, 12, 900, kPlain},
        {"barcode", "barcode", 44, 496, 310, 54, "{{library_card_number}}", 0xFF0F172Au, 14, 900, kWhiteBox},
    });
    return kElements;
}

const CardElements& temporaryFront() {
    static const CardElements kElements = [] {
        std::vector<CardElement> elements = *horizontalFront();
        elements.push_back(starterElements({{"temporary-label", "text", 300, 14, 82, 22, "TEMPORARY", 0xFFFFFFFFu, 13,
                                             900, kPlain}})
                               ->front());
        return makeCardElements(std::move(elements));
    }();
    return kElements;
}

const CardElements& barcodeStrip533() {
    static const CardElements kElements = starterElements({
        {"member-id-label", "text", 45, 8, 62, 10, "Member ID", 0xFF475569u, 7, 800, kPlain},
        {"member-id-value", "data_field", 112, 7, 243, 12, "{{library_card_number}}", 0xFF0F172Au, 8, 900, kPlain},
        {"barcode", "barcode", 45, 25, 310, 80, "{{library_card_number}}", 0xFF0F172Au, 14, 900, kWhiteBox},
    });
    return kElements;
}

const CardElements& barcodeStrip400() {
    static const CardElements kElements = starterElements({
        {"member-id-label", "text", 45, 14, 70, 12, "Member ID", 0xFF475569u, 8, 800, kPlain},
        {"member-id-value", "data_field", 122, 12, 233, 16, "{{library_card_number}}", 0xFF0F172Au, 10, 900, kPlain},
        {"barcode", "barcode", 45, 40, 310, 120, "{{library_card_number}}", 0xFF0F172Au, 14, 900, kWhiteBox},
    });
    return kElements;
}

struct StarterRow {
    const char* id;
    const char* name;
    const char* sizeLabel;
    double widthCm, heightCm;
    CardColor accent, background;
    bool hasBack;
    const CardElements& (*front)();
    const CardElements& (*back)();
};

CardTemplate starterTemplate(const StarterRow& row) {
    CardTemplate starter = CardTemplate::userDefined(row.id, row.name);
    starter.isProtected = true;
    starter.sizeLabel = row.sizeLabel;
    starter.accentColor = row.accent;
    starter.backgroundColor = row.background;
    starter.backBackgroundColor = kCardWhite;
    starter.cardWidthCm = row.widthCm;
    starter.cardHeightCm = row.heightCm;
    starter.hasBack = row.hasBack;
    starter.elements = row.front();
    if (row.back) starter.backElements = row.back();
    return starter;
}

// A starter's id or name: trimmed and in lower case.
std::string starterMatchKey(std::string_view text) { return toLowerUnicode(trim(text)); }

}  // namespace

const CardElements& defaultFrontElements() { return horizontalFront(); }
const CardElements& defaultBackElements() { return horizontalBack(); }

const std::vector<CardTemplate>& starterCardTemplates() {
    static const std::vector<CardTemplate> kStarters = [] {
        const StarterRow rows[] = {
            {"horizontal-id-card", "Horizontal ID Card", "8.56 x 5.40 cm", 8.56, 5.4, 0xFF0F766Eu, 0xFFDFF3F2u, true,
             horizontalFront, horizontalBack},
            {"vertical-id-card", "Vertical ID Card", "5.40 x 8.56 cm", 5.4, 8.56, 0xFF1D4ED8u, 0xFFEFF6FFu, true,
             verticalFront, verticalBack},
            {"badge-visitor-card", "Badge / Visitor Card", "5.40 x 8.56 cm", 5.4, 8.56, 0xFF7C3AEDu, 0xFFF5F3FFu, true,
             badgeFront, verticalBack},
            {"temporary-card", "Temporary Card", "8.56 x 5.40 cm", 8.56, 5.4, 0xFFB45309u, 0xFFFFF7EDu, true,
             temporaryFront, horizontalBack},
            {"membership-card", "Membership Card", "8.56 x 5.40 cm", 8.56, 5.4, 0xFF0F766Eu, 0xFFECFDF5u, false,
             horizontalFront, nullptr},
            {"barcode-only-533x158", "Barcode Only 5.33 x 1.58 CM", "5.33 x 1.58 cm", 5.33, 1.58, 0xFF0F172Au,
             0xFFFFFFFFu, false, barcodeStrip533, nullptr},
            {"barcode-only-400x200", "Barcode Only 4.00 x 2.00 CM", "4.00 x 2.00 cm", 4, 2, 0xFF0F172Au, 0xFFFFFFFFu,
             false, barcodeStrip400, nullptr},
        };
        std::vector<CardTemplate> starters;
        for (const auto& row : rows) starters.push_back(starterTemplate(row));
        return starters;
    }();
    return kStarters;
}

std::vector<CardTemplate> mergeStarterTemplateFallback(const std::vector<CardTemplate>& loaded) {
    std::unordered_set<std::string> starterIds;
    std::unordered_set<std::string> starterNames;
    for (const auto& starter : starterCardTemplates()) {
        starterIds.insert(starterMatchKey(starter.id));
        starterNames.insert(starterMatchKey(starter.name));
    }
    bool loadedHasStarter = false;
    for (const auto& cardTemplate : loaded) {
        if (starterIds.count(starterMatchKey(cardTemplate.id)) || starterNames.count(starterMatchKey(cardTemplate.name))) {
            loadedHasStarter = true;
            break;
        }
    }
    std::vector<const CardTemplate*> combined;
    if (!loadedHasStarter) {
        for (const auto& starter : starterCardTemplates()) combined.push_back(&starter);
    }
    for (const auto& cardTemplate : loaded) combined.push_back(&cardTemplate);

    std::vector<CardTemplate> merged;
    std::unordered_set<std::string> seenIds;
    std::unordered_set<std::string> seenNames;
    for (const CardTemplate* cardTemplate : combined) {
        const std::string id = starterMatchKey(cardTemplate->id);
        const std::string name = starterMatchKey(cardTemplate->name);
        if ((!id.empty() && seenIds.count(id)) || (!name.empty() && seenNames.count(name))) continue;
        if (!id.empty()) seenIds.insert(id);
        if (!name.empty()) seenNames.insert(name);
        merged.push_back(*cardTemplate);
    }
    return merged;
}

}  // namespace shelvora::library_cards
