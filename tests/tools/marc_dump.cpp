// Prints each entry the MARC reader yields for a file as one JSON line (index, errors, warnings,
// leader, fields), for looking at files users report:  marc_dump FILE
#include <exception>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/marc/marc_byte_source.h"
#include "core/marc/marc_reader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: marc_dump FILE\n";
        return 2;
    }
    try {
        shelvora::MarcFileByteSource source(argv[1]);
        shelvora::MarcReader reader(source);
        while (auto read = reader.next()) {
            const nlohmann::ordered_json entry = shelvora::marcEntryJson(*read);
            const auto& record = entry.at("record");
            nlohmann::ordered_json line;
            line["index"] = entry.at("recordIndex");
            line["errors"] = entry.at("errors");
            line["warnings"] = entry.at("warnings");
            line["leader"] = record.is_null() ? nlohmann::ordered_json(nullptr) : record.at("leader");
            line["fields"] = record.is_null() ? nlohmann::ordered_json(nullptr) : record.at("fields");
            std::cout << line.dump() << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << "marc_dump: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
