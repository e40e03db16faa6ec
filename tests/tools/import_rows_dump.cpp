// Prints what the import readers make of a spreadsheet, for looking at a file staff sent in:
//   import_rows_dump --members FILE
// The headers come first, then each data row after its number in the file; cells are separated
// by " | ". A refused file prints the reader's message and exits with 1.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "features/members/domain/member_import_spreadsheet.h"

namespace {

int usage() {
    std::cerr << "usage: import_rows_dump --members FILE\n";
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--members") return usage();
    const std::string path = argv[2];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "Cannot open " << path << "\n";
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        const auto sheet = shelvora::parseMemberImportSpreadsheet(path, bytes);
        std::cout << "headers (" << sheet.headers.size() << "): " << joined(sheet.headers) << "\n";
        for (const auto& row : sheet.rows) std::cout << row.rowNumber << ": " << joined(row.values) << "\n";
        std::cout << sheet.rows.size() << " row(s)\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
