#include "core/utils/csv_records.h"

#include <algorithm>
#include <array>


#include "core/errors/errors.h"

namespace shelvora {

std::size_t csvLineEndingAt(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return 0;
}

std::vector<std::vector<std::string>> readCsvRecords(std::string_view text, std::string_view delimiter) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> record;
    std::string field;
    std::size_t line = 1;

    const auto atDelimiter = [&](std::size_t i) { return text.substr(i).starts_with(delimiter); };
    const auto endField = [&] {
        record.push_back(std::move(field));
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        const bool hasText =
            std::any_of(record.begin(), record.end(), [](const auto& f) { return !f.empty(); });
        if (hasText) rows.push_back(std::move(record));
        record.clear();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            const std::size_t openedOn = line;
            ++i;
            while (true) {
                if (i >= text.size()) {
                    throw FormatError("The CSV file has a quoted field that is not closed (line " +
                                      std::to_string(openedOn) + ").");
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (const std::size_t ending = csvLineEndingAt(text, i)) {
                    field.append(text.substr(i, ending));
                    i += ending;
                    ++line;
                    continue;
                }
                field += text[i++];
            }
        }
        while (i < text.size() && !csvLineEndingAt(text, i) && !atDelimiter(i)) field += text[i++];
        if (i >= text.size()) {
            endRecord();
            break;
        }
        if (atDelimiter(i)) {
            endField();
            i += delimiter.size();
            if (i >= text.size()) endRecord();
            continue;
        }
        i += csvLineEndingAt(text, i);
        ++line;
        endRecord();
    }
    return rows;
}

}  // namespace shelvora
