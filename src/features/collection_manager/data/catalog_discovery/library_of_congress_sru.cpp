// Reading the Library of Congress SRU answers: diagnostics and MODS records.

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "core/utils/text.h"
#include "core/utils/xml_nodes.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_page_count.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"
#include "features/collection_manager/data/catalog_discovery/library_of_congress_catalog_provider.h"

namespace shelvora {
namespace {

using xml_nodes::forEachElement;

// The element's name without its namespace prefix.
std::string_view localName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The value of the attribute whose unprefixed name is `name`, if any.
std::optional<std::string> attributeOf(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_attribute attribute : node.attributes()) {
        std::string_view attributeName = attribute.name();
        const auto colon = attributeName.rfind(':');
        if (colon != std::string_view::npos) attributeName = attributeName.substr(colon + 1);
        if (attributeName == name) return std::string(attribute.value());
    }
    return std::nullopt;
}

std::string trimmedText(const pugi::xml_node& node) { return trim(xml_nodes::innerText(node)); }

// The look-ups of the mapping, all within one "mods" element.
class ModsElement {
public:
    explicit ModsElement(pugi::xml_node mods) {
        forEachElement(mods, [this](pugi::xml_node element) {
            _elements.push_back(element);
            return true;
        });
    }

    // The trimmed text of the first element named `name` (whose attribute equals `value`, letter
    // case aside) that has any.
    std::string first(std::string_view name, std::string_view attribute = {}, std::string_view value = {}) const {
        for (const auto& element : _elements) {
            if (localName(element) != name) continue;
            if (!attribute.empty()) {
                const auto actual = attributeOf(element, attribute);
                if (!actual || toLowerAscii(*actual) != toLowerAscii(value)) continue;
            }
            std::string text = trimmedText(element);
            if (!text.empty()) return text;
        }
        return "";
    }

    // The distinct non-empty texts of every element named `name`, first occurrences first.
    std::vector<std::string> all(std::string_view name) const {
        std::vector<std::string> texts;
        for (const auto& element : _elements) {
            if (localName(element) != name) continue;
            std::string text = trimmedText(element);
            if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
        }
        return texts;
    }

    // The digits of every "identifier" of type isbn.
    std::vector<std::string> isbnDigits() const {
        std::vector<std::string> digits;
        for (const auto& element : _elements) {
            if (localName(element) != "identifier") continue;
            const auto type = attributeOf(element, "type");
            if (!type || toLowerAscii(*type) != "isbn") continue;
            std::string number = catalog_values::digitsOnly(trimmedText(element));
            if (std::find(digits.begin(), digits.end(), number) == digits.end()) digits.push_back(std::move(number));
        }
        return digits;
    }

private:
    std::vector<pugi::xml_node> _elements;
};

std::optional<CatalogDiscoveryRecord> mapMods(pugi::xml_node node) {
    const ModsElement mods(node);
    CatalogDiscoveryRecord record;
    record.title = mods.first("title");
    if (record.title.empty()) return std::nullopt;
    record.provider = catalog_provider::kLibraryOfCongress;
    record.confidence = LibraryOfCongressCatalogProvider::kConfidence;
    const std::string local = mods.first("identifier", "type", "local");
    const std::string lccn = mods.first("identifier", "type", "lccn");
    record.source = !local.empty() ? local : lccn;
    record.subtitle = mods.first("subTitle");
    const auto names = mods.all("namePart");
    if (!names.empty()) {
        record.authors = {names.front()};
        record.contributors.assign(names.begin() + 1, names.end());
    }
    record.publisher = mods.first("publisher");
    record.publishedYear = catalog_values::extractYear(mods.first("dateIssued"));
    record.edition = mods.first("edition");
    record.numberOfPages = normalizeCatalogPageCount(mods.first("extent"));
    record.description = catalog_values::firstText({mods.first("abstract"), mods.first("note")});
    record.subjects = mods.all("topic");
    record.language = mods.first("languageTerm");
    for (const auto& digits : mods.isbnDigits()) {
        if (digits.size() == 10 && record.isbn10.empty()) record.isbn10 = digits;
        if (digits.size() == 13 && record.isbn13.empty()) record.isbn13 = digits;
    }
    const std::string issn = catalog_values::digitsAndX(mods.first("identifier", "type", "issn"));
    if (issn.size() == 8) record.issn = issn;
    record.lccn = !lccn.empty() ? lccn : local;
    record.lcc = mods.first("classification", "authority", "lcc");
    record.ddc = mods.first("classification", "authority", "ddc");
    record.metadata = {{"callNumber", mods.first("shelfLocator")},
                       {"recordIdentifier", mods.first("recordIdentifier")},
                       {"physicalExtent", mods.first("extent")}};
    return record;
}

}  // namespace

std::vector<CatalogDiscoveryRecord> LibraryOfCongressCatalogProvider::parseSruResponse(const std::string& body) {
    pugi::xml_document document;
    // pugixml never expands entities beyond the predefined ones; a declaration is kept in the
    // tree only so that it can be refused.
    const unsigned options = pugi::parse_default | pugi::parse_doctype;
    const pugi::xml_parse_result parsed = document.load_buffer(body.data(), body.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        throw CatalogDiscoveryError(std::string("Library of Congress catalogue: the answer is not valid XML (") +
                                    parsed.description() + ").");
    }
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            throw CatalogDiscoveryError("Library of Congress catalogue: the answer carries a document type declaration.");
        }
    }
    pugi::xml_node diagnostic;
    std::vector<pugi::xml_node> modsElements;
    forEachElement(document, [&](pugi::xml_node element) {
        const std::string_view name = localName(element);
        if (name == "diagnostic" && !diagnostic) diagnostic = element;
        if (name == "mods") modsElements.push_back(element);
        return true;
    });
    if (diagnostic) {
        std::string message;
        forEachElement(diagnostic, [&](pugi::xml_node element) {
            if (localName(element) == "message") message = trimmedText(element);
            return message.empty();
        });
        throw CatalogDiscoveryError("Library of Congress catalogue: " + (message.empty() ? "Unavailable" : message) + ".");
    }
    std::vector<CatalogDiscoveryRecord> records;
    for (const auto& mods : modsElements) {
        if (auto record = mapMods(mods)) records.push_back(std::move(*record));
    }
    return records;
}

}  // namespace shelvora
