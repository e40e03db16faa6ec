// Prints what the import readers make of a file, for looking at a file staff sent in:
//   import_rows_dump FILE             the rows a collection import file gives, one JSON object a line
//   import_rows_dump --members FILE   the headers of a member spreadsheet, then each data row after
//                                     its number in the file, cells separated by " | "
// A file that cannot be read prints the reader's message on standard error and exits with 1.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_import_file_reader.h"
#include "features/members/domain/member_import_spreadsheet.h"

namespace {

int usage() {
    std::cerr << "usage: import_rows_dump [--members] FILE\n";
    return 2;
}

std::string joined(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += " | ";
        line += cells[i];
    }
    return line;
}

void printCollectionRows(const std::string& path, const std::string& bytes) {
    for (const auto& row : shelvora::parseCollectionImportRows(path, bytes)) {
        std::cout << row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    }
}

void printMemberRows(const std::string& path, const std::string& bytes) {
    const auto sheet = shelvora::parseMemberImportSpreadsheet(path, bytes);
    std::cout << "headers (" << sheet.headers.size() << "): " << joined(sheet.headers) << "\n";
    for (const auto& row : sheet.rows) std::cout << row.rowNumber << ": " << joined(row.values) << "\n";
    std::cout << sheet.rows.size() << " row(s)\n";
}

}  // namespace

int main(int argc, char** argv) {
    const bool members = argc == 3 && std::string(argv[1]) == "--members";
    if (argc != 2 && !members) return usage();
    const std::string path = argv[argc - 1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "Cannot open " << path << "\n";
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        if (members) {
            printMemberRows(path, bytes);
        } else {
            printCollectionRows(path, bytes);
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
