// Reading the Library of Congress SRU answers: diagnostics and MODS records.

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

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

// The look-ups of the mapping, all within one "mods" element. Each look-up reads the text of an
// element it takes and then passes over that element's subtree (an element of the same name
// nested inside adds nothing the outer text lacks), so every look-up reads each character once
// however deeply an answer nests its elements.
class ModsElement {
public:
    explicit ModsElement(pugi::xml_node mods) {
        std::vector<std::size_t> open;  // the entries of the elements being walked through
        pugi::xml_node node = mods.first_child();
        while (node) {
            const bool element = node.type() == pugi::node_element;
            if (element) {
                open.push_back(_entries.size());
                _entries.push_back({node, 0});
            }
            if (element && node.first_child()) {
                node = node.first_child();
                continue;
            }
            // Close the node and every ancestor it is the last child of.
            while (true) {
                if (node.type() == pugi::node_element) {
                    _entries[open.back()].end = _entries.size();
                    open.pop_back();
                }
                if (node.next_sibling()) {
                    node = node.next_sibling();
                    break;
                }
                node = node.parent();
                if (node == mods) {
                    node = pugi::xml_node();
                    break;
                }
            }
        }
    }

    // The trimmed text of the first element named `name` (whose attribute equals `value`, letter
    // case aside) that has any.
    std::string first(std::string_view name, std::string_view attribute = {}, std::string_view value = {}) const {
        std::string found;
        visitTexts(name, attribute, value, [&](std::string text) {
            if (text.empty()) return true;
            found = std::move(text);
            return false;
        });
        return found;
    }

    // The distinct non-empty texts of every element named `name`, first occurrences first.
    std::vector<std::string> all(std::string_view name) const {
        std::vector<std::string> texts;
        std::unordered_set<std::string> seen;
        visitTexts(name, {}, {}, [&](std::string text) {
            if (!text.empty() && seen.insert(text).second) texts.push_back(std::move(text));
            return true;
        });
        return texts;
    }

    // The digits of every "identifier" of type isbn.
    std::vector<std::string> isbnDigits() const {
        std::vector<std::string> digits;
        std::unordered_set<std::string> seen;
        visitTexts("identifier", "type", "isbn", [&](std::string text) {
            std::string number = catalog_values::digitsOnly(text);
            if (seen.insert(number).second) digits.push_back(std::move(number));
            return true;
        });
        return digits;
    }

private:
    struct Entry {
        pugi::xml_node node;
        std::size_t end;  // the entry after this element's subtree
    };

    // Hands the trimmed text of each matching element to `take` in document order, passing over
    // the subtree of each, until `take` returns false.
    void visitTexts(std::string_view name, std::string_view attribute, std::string_view value,
                    const std::function<bool(std::string)>& take) const {
        const std::string wanted = toLowerAscii(value);
        for (std::size_t i = 0; i < _entries.size();) {
            const pugi::xml_node element = _entries[i].node;
            bool matches = localName(element) == name;
            if (matches && !attribute.empty()) {
                const auto actual = attributeOf(element, attribute);
                matches = actual && toLowerAscii(*actual) == wanted;
            }
            if (!matches) {
                ++i;
                continue;
            }
            if (!take(trimmedText(element))) return;
            i = _entries[i].end;
        }
    }

    std::vector<Entry> _entries;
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
    forEachElement(document, [&](pugi::xml_node element) {
        if (localName(element) == "diagnostic") diagnostic = element;
        return !diagnostic;
    });
    if (diagnostic) {
        std::string message;
        forEachElement(diagnostic, [&](pugi::xml_node element) {
            if (localName(element) == "message") message = trimmedText(element);
            return message.empty();
        });
        throw CatalogDiscoveryError("Library of Congress catalogue: " + (message.empty() ? "Unavailable" : message) + ".");
    }
    // A record is one "mods" element with everything inside it; a "mods" nested in another is
    // part of the outer record, so each element is mapped once.
    std::vector<CatalogDiscoveryRecord> records;
    xml_nodes::forEachElementPruned(document, [&](pugi::xml_node element) {
        if (localName(element) != "mods") return true;
        if (auto record = mapMods(element)) records.push_back(std::move(*record));
        return false;
    });
    return records;
}

}  // namespace shelvora
