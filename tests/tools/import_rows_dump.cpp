// Prints the rows a collection import file gives, one JSON object a line, as the import dialog
// reads them: `import_rows_dump FILE`. A file that cannot be read prints the reader's message on
// standard error and exits with 1.
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_import_file_reader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: import_rows_dump FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    try {
        for (const auto& row : shelvora::parseCollectionImportRows(argv[1], bytes.str())) {
            std::cout << row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    return 0;
}
