// shelvora-legacy-copy: writes the verified working copy of a previous program's database.
#include <iostream>
#include <string>
#include <vector>

#include "core/database/legacy_migration/legacy_copy_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return shelvora::legacy_migration::runLegacyCopyTool(arguments, [](const std::string& line) {
        std::cout << line << '\n' << std::flush;
    });
}
