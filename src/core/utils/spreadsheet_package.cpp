#include "core/utils/spreadsheet_package.h"

#include <algorithm>

#include "core/utils/text.h"
#include "core/utils/xml_nodes.h"

namespace shelvora::spreadsheet_package {

char mostFrequentDelimiter(std::string_view text, std::size_t lines) {
    std::size_t end = 0;
    for (std::size_t line = 0; end < text.size() && line < lines; ++line) {
        const std::size_t next = text.find('\n', end);
        end = next == std::string_view::npos ? text.size() : next + 1;
    }
    const std::string_view head = text.substr(0, end);
    char best = ',';
    std::size_t bestCount = 0;
    for (const char candidate : {',', ';', '\t', '|'}) {
        const auto count = static_cast<std::size_t>(std::count(head.begin(), head.end(), candidate));
        if (count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

std::optional<std::string> entryNamed(const std::vector<std::string>& names, std::string_view wanted) {
    const std::string lower = toLowerAscii(wanted);
    for (const std::string& name : names) {
        if (toLowerAscii(name) == lower) return name;
    }
    return std::nullopt;
}

std::optional<std::string> firstWorksheetEntry(const std::vector<std::string>& names) {
    if (auto sheet = entryNamed(names, "xl/worksheets/sheet1.xml")) return sheet;
    for (const std::string& name : names) {
        const std::string lower = toLowerAscii(name);
        if (lower.starts_with("xl/worksheets/") && lower.ends_with(".xml")) return name;
    }
    return std::nullopt;
}

std::string_view localName(const char* name) {
    const std::string_view text = name;
    const std::size_t colon = text.find(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

std::string odsParagraphText(pugi::xml_node cell) {
    std::string text;
    bool first = true;
    xml_nodes::forEachElement(cell, [&](pugi::xml_node element) {
        if (localName(element.name()) != "p") return true;
        if (!first) text += '\n';
        first = false;
        text += xml_nodes::innerText(element);
        return true;
    });
    return std::string(trimUnicodeSpace(text));
}

bool isBlankRow(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) { return trimUnicodeSpace(cell).empty(); });
}

}  // namespace shelvora::spreadsheet_package
