#include "core/marc/marcxml_record.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include <pugixml.hpp>

#include "core/errors/errors.h"
#include "core/marc/marc_record_entry.h"
#include "core/utils/text_shape.h"
#include "core/utils/xml_nodes.h"

namespace shelvora {
namespace {

[[noreturn]] void failXmlRecord(const char* code) { throw FormatError(code); }

// The namespace a prefix (empty: the default namespace) stands for at `element`, from the
// declarations on it and its ancestors.
std::optional<std::string> marcXmlNamespaceOfPrefix(pugi::xml_node element, std::string_view prefix) {
    if (prefix == "xml") {
        return std::string("http://www.w3.org/XML/1998/namespace");
    }
    const std::string declaration = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node node = element; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute attribute = node.attribute(declaration.c_str())) {
            return std::string(attribute.value());
        }
    }
    return std::nullopt;
}

bool inMarcSlimNamespace(pugi::xml_node element) {
    const auto ns = marcXmlNamespaceOfPrefix(element, marcXmlPrefix(element.name()));
    return ns && *ns == kMarcSlimNamespace;
}

bool isMarcXmlNamespaceDeclaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

bool isMarcXmlSchemaLocation(pugi::xml_node element, pugi::xml_attribute attribute) {
    const std::string_view name = attribute.name();
    const std::string_view prefix = marcXmlPrefix(name);
    if (prefix.empty() || isMarcXmlNamespaceDeclaration(name) || marcXmlLocalName(name) != "schemaLocation") {
        return false;
    }
    const auto ns = marcXmlNamespaceOfPrefix(element, prefix);
    return ns && *ns == kXmlSchemaInstanceNamespace;
}

// Namespace declarations, xsi:schemaLocation, "id" and the element's own names pass; anything
// else is refused.
void checkMarcXmlAttributes(pugi::xml_node element, std::initializer_list<std::string_view> allowed) {
    for (const pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (isMarcXmlNamespaceDeclaration(name) || isMarcXmlSchemaLocation(element, attribute)) {
            continue;
        }
        const bool known = marcXmlPrefix(name).empty() &&
                           (name == "id" || std::find(allowed.begin(), allowed.end(), name) != allowed.end());
        if (!known) {
            failXmlRecord("marc_xml_attribute_unsupported");
        }
    }
}

bool isMarcXmlWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool hasMarcXmlElementChild(pugi::xml_node element) {
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element) {
            return true;
        }
    }
    return false;
}

// Text or CDATA directly inside the element that is not white space.
bool hasMarcXmlStrayText(pugi::xml_node element) {
    for (const pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            const std::string_view text = child.value();
            if (!std::all_of(text.begin(), text.end(), isMarcXmlWhiteSpace)) {
                return true;
            }
        }
    }
    return false;
}

std::string marcXmlAttributeText(pugi::xml_node element, const char* name) {
    return element.attribute(name).value();
}

bool isMarcXmlIndicator(const pugi::xml_attribute& attribute) {
    const std::string_view value = attribute.value();
    return value.size() == 1 && value[0] >= 0x20 && value[0] <= 0x7E;
}

bool isMarcXmlSubfieldCode(std::string_view code) {
    return code.size() == 1 && (text_shape::isAsciiDigit(code[0]) || (code[0] >= 'a' && code[0] <= 'z'));
}

void marcXmlDataFieldOf(pugi::xml_node element, const std::string& tag, MarcRecordEntry& record) {
    checkMarcXmlAttributes(element, {"tag", "ind1", "ind2"});
    if (!isMarcXmlIndicator(element.attribute("ind1")) || !isMarcXmlIndicator(element.attribute("ind2"))) {
        failXmlRecord("marc_invalid_indicators");
    }
    if (hasMarcXmlStrayText(element)) {
        failXmlRecord("marc_invalid_xml_structure");
    }
    record.addDataField(record.addText(tag), element.attribute("ind1").value()[0], element.attribute("ind2").value()[0]);
    for (const pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        checkMarcXmlAttributes(child, {"code"});
        const std::string code = marcXmlAttributeText(child, "code");
        if (marcXmlLocalName(child.name()) != "subfield" || !inMarcSlimNamespace(child) || !isMarcXmlSubfieldCode(code)) {
            failXmlRecord("marc_invalid_subfield");
        }
        if (hasMarcXmlElementChild(child)) {
            failXmlRecord("marc_invalid_xml_structure");
        }
        record.addSubfield(code[0], record.addText(xml_nodes::innerText(child)));
    }
}

void marcXmlRecordOf(pugi::xml_node record, MarcRecordEntry& parsed, std::vector<std::string>& warnings) {
    checkMarcXmlAttributes(record, {"type", "id"});
    if (marcXmlLocalName(record.name()) != "record" || !inMarcSlimNamespace(record)) {
        failXmlRecord("marc_invalid_xml_namespace");
    }
    if (hasMarcXmlStrayText(record)) {
        failXmlRecord("marc_invalid_xml_structure");
    }
    bool leaderRead = false;
    int position = 0;
    for (const pugi::xml_node child : record.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const int index = position++;
        if (!inMarcSlimNamespace(child)) {
            failXmlRecord("marc_invalid_xml_namespace");
        }
        const std::string_view name = marcXmlLocalName(child.name());
        if (name == "leader") {
            checkMarcXmlAttributes(child, {});
            if (index != 0 || hasMarcXmlElementChild(child)) {
                failXmlRecord("marc_invalid_xml_structure");
            }
            parsed.setLeader(parsed.addText(xml_nodes::innerText(child)));
            leaderRead = true;
            continue;
        }
        const std::string tag = marcXmlAttributeText(child, "tag");
        if (!leaderRead || !isMarcFieldTag(tag)) {
            failXmlRecord("marc_invalid_field_tag");
        }
        if (isMarcLocalTag(tag)) {
            // A local field no mapping reads: a malformed one costs only itself.
            const MarcRecordEntry::Mark before = parsed.mark();
            try {
                if (name != "datafield") {
                    failXmlRecord("marc_invalid_xml_structure");
                }
                marcXmlDataFieldOf(child, tag, parsed);
            } catch (const FormatError&) {
                parsed.rollBack(before);
                warnings.emplace_back(kMarcLocalFieldDropped);
            }
            continue;
        }
        const bool controlTag = tag < "010";
        if (name == "controlfield" && controlTag) {
            checkMarcXmlAttributes(child, {"tag"});
            if (hasMarcXmlElementChild(child)) {
                failXmlRecord("marc_invalid_xml_structure");
            }
            const MarcTextSpan tagText = parsed.addText(tag);
            parsed.addControlField(tagText, parsed.addText(xml_nodes::innerText(child)));
        } else if (name == "datafield" && !controlTag) {
            marcXmlDataFieldOf(child, tag, parsed);
        } else {
            failXmlRecord("marc_invalid_xml_structure");
        }
    }
    if (!leaderRead) {
        failXmlRecord("marc_invalid_leader");
    }
    parsed.markRecordRead();
}

void appendMarcXmlEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        case '\t': out += "&#9;"; break;
        default: out.push_back(c);
        }
    }
}

void writeMarcXmlCanonical(std::string& out, pugi::xml_node element) {
    const std::string_view name = marcXmlLocalName(element.name());
    out += '<';
    out += name;
    if (name == "record") {
        out += " xmlns=\"";
        out += kMarcSlimNamespace;
        out += '"';
    }
    for (const pugi::xml_attribute attribute : element.attributes()) {
        if (isMarcXmlSchemaLocation(element, attribute)) {
            out += " xmlns:xsi=\"";
            out += kXmlSchemaInstanceNamespace;
            out += "\" xsi:schemaLocation=\"";
            appendMarcXmlEscaped(out, attribute.value());
            out += '"';
            break;
        }
    }
    for (const char* attributeName : {"type", "tag", "ind1", "ind2", "code", "id"}) {
        if (const pugi::xml_attribute attribute = element.attribute(attributeName)) {
            out += ' ';
            out += attributeName;
            out += "=\"";
            appendMarcXmlEscaped(out, attribute.value());
            out += '"';
        }
    }
    out += '>';
    if (name == "leader" || name == "controlfield" || name == "subfield") {
        appendMarcXmlEscaped(out, xml_nodes::innerText(element));
    } else {
        for (const pugi::xml_node child : element.children()) {
            if (child.type() == pugi::node_element) {
                writeMarcXmlCanonical(out, child);
            }
        }
    }
    out += "</";
    out += name;
    out += '>';
}

}  // namespace

std::string_view marcXmlLocalName(std::string_view qualifiedName) {
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

std::string_view marcXmlPrefix(std::string_view qualifiedName) {
    const auto colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
}

MarcXmlRecord readMarcXmlRecord(std::string_view documentText, bool inCollection) {
    pugi::xml_document document;
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    if (!document.load_buffer(documentText.data(), documentText.size(), options, pugi::encoding_utf8)) {
        failXmlRecord("marc_invalid_xml");
    }
    pugi::xml_node record = document.document_element();
    if (inCollection) {
        if (!inMarcSlimNamespace(record)) {
            failXmlRecord("marc_invalid_xml_namespace");
        }
        pugi::xml_node child = record.first_child();
        while (child && child.type() != pugi::node_element) {
            child = child.next_sibling();
        }
        record = child;
    }
    if (!record) {
        failXmlRecord("marc_invalid_xml_structure");
    }
    MarcXmlRecord result;
    marcXmlRecordOf(record, result.record, result.warnings);
    writeMarcXmlCanonical(result.canonicalText, record);
    const std::string_view type = record.attribute("type").value();
    result.unsupportedType = !type.empty() && type != "Bibliographic";
    return result;
}

}  // namespace shelvora
