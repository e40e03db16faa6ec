// Counts, per module, the refusals the stores and services throw and how a Bengali or Arabic screen
// can say them: by code, by their fixed English sentence (the message catalogue knows it), or not
// at all (shown in English). A report for choosing what to give a code next; it never fails.
//
//   refusal_coverage SOURCE_DIR          the table
//   refusal_coverage SOURCE_DIR --list   the table, then every sentence still shown in English
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization/refusal_catalogue.h"
#include "core/localization/service_message_localizer.h"

namespace fs = std::filesystem;

namespace {

struct Sentence {
    std::string text;
    std::string place;  // file:line
    bool built = false; // joined from parts at the throw
};

struct ModuleCount {
    int codedSites = 0;
    std::set<std::string> known;
    std::set<std::string> untranslated;
    std::set<std::string> built;
    std::vector<Sentence> untranslatedPlaces;
};

// Exceptions whose text is the engine's or the standard library's, never shown to a librarian.
bool isTechnicalType(std::string_view type) {
    for (std::string_view technical : {"std::out_of_range", "std::length_error", "std::logic_error", "std::bad_alloc",
                                       "fs::filesystem_error", "std::filesystem::filesystem_error", "std::system_error",
                                       "nlohmann::json::exception", "sqlite::SqliteError"}) {
        if (type == technical) return true;
    }
    return false;
}

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }

void skipSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
}

// The C++ string literal starting at `at` (which holds '"'), escapes kept as written but \" read.
std::string readLiteral(std::string_view text, std::size_t& at) {
    std::string out;
    ++at;
    while (at < text.size() && text[at] != '"') {
        if (text[at] == '\\' && at + 1 < text.size()) {
            const char next = text[at + 1];
            out += next == 'n' ? '\n' : next;
            at += 2;
            continue;
        }
        out += text[at++];
    }
    ++at;
    return out;
}

// Adjacent literals joined, as the compiler does.
std::string readLiterals(std::string_view text, std::size_t& at) {
    std::string out;
    while (at < text.size() && text[at] == '"') {
        out += readLiteral(text, at);
        skipSpace(text, at);
    }
    return out;
}

// A code rather than a sentence: one word of small letters, digits and "_".
bool isCode(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}

std::string moduleOf(const fs::path& relative) {
    std::string parent = relative.parent_path().generic_string();
    const std::string name = relative.stem().string();
    const std::string suffix = "_module";
    if (parent.ends_with("sqlite/modules") && name.ends_with(suffix)) {
        return parent + "/" + name.substr(0, name.size() - suffix.size());
    }
    return parent;
}

bool scanned(const fs::path& relative) {
    const std::string path = relative.generic_string();
    if (path.starts_with("core/localization/")) return false;
    if (path.starts_with("core/")) {
        for (std::string_view ui : {"core/widgets/", "core/theme/", "core/printing/"}) {
            if (path.starts_with(ui)) return false;
        }
        return true;
    }
    return path.starts_with("features/") &&
           (path.find("/data/") != std::string::npos || path.find("/domain/") != std::string::npos);
}

std::size_t lineAt(std::string_view text, std::size_t at) {
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

// Names given a sentence in a file ("kTemplateNotFound = "..."" or "kX[] = "..."").
void collectNamedSentences(std::string_view text, std::map<std::string, std::string>& named) {
    for (std::size_t at = text.find(" = \""); at != std::string_view::npos; at = text.find(" = \"", at + 1)) {
        std::size_t end = at;
        if (end >= 2 && text.substr(end - 2, 2) == "[]") end -= 2;
        std::size_t start = end;
        while (start > 0 && isIdentifierChar(text[start - 1])) --start;
        const std::string name(text.substr(start, end - start));
        if (name.size() < 2 || name[0] != 'k') continue;
        std::size_t literal = at + 3;
        named.emplace(name, readLiterals(text, literal));
    }
}

void scanThrows(const std::string& module, const std::string& file, std::string_view text,
                const std::map<std::string, std::string>& named, std::map<std::string, ModuleCount>& modules) {
    ModuleCount& count = modules[module];
    for (std::size_t at = text.find("refusalError(RefusalCode::"); at != std::string_view::npos;
         at = text.find("refusalError(RefusalCode::", at + 1)) {
        ++count.codedSites;
    }
    for (std::size_t at = text.find("throw "); at != std::string_view::npos; at = text.find("throw ", at + 1)) {
        std::size_t cursor = at + 6;
        const std::size_t typeStart = cursor;
        while (cursor < text.size() && isIdentifierChar(text[cursor])) ++cursor;
        const std::string_view type = text.substr(typeStart, cursor - typeStart);
        if (type.empty() || type == "refusalError" || isTechnicalType(type)) continue;
        if (cursor >= text.size() || (text[cursor] != '(' && text[cursor] != '{')) continue;
        ++cursor;
        skipSpace(text, cursor);
        std::string sentence;
        if (cursor < text.size() && text[cursor] == '"') {
            sentence = readLiterals(text, cursor);
        } else {
            const std::size_t nameStart = cursor;
            while (cursor < text.size() && isIdentifierChar(text[cursor])) ++cursor;
            std::string name(text.substr(nameStart, cursor - nameStart));
            if (const auto colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
            const auto found = named.find(name);
            if (found == named.end()) continue;
            sentence = found->second;
            skipSpace(text, cursor);
        }
        if (sentence.empty() || isCode(sentence)) continue;
        const bool built = cursor < text.size() && text[cursor] == '+';
        const bool prefixBuilt = !built && cursor < text.size() && text[cursor] != ')' && text[cursor] != ',' &&
                                 text[cursor] != '}';
        const std::string place = file + ":" + std::to_string(lineAt(text, at));
        if (built || prefixBuilt) {
            count.built.insert(sentence);
            continue;
        }
        const bool known = shelvora::ServiceMessageLocalizer::translate(shelvora::AppLanguage::Arabic, sentence) ||
                           shelvora::refusalTextForSentence(shelvora::AppLanguage::Arabic, sentence);
        if (known) {
            count.known.insert(sentence);
        } else if (count.untranslated.insert(sentence).second) {
            count.untranslatedPlaces.push_back({sentence, place, false});
        }
    }
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: refusal_coverage SOURCE_DIR [--list]\n");
        return 2;
    }
    const fs::path source = fs::path(argv[1]) / "src";
    const bool list = argc > 2 && std::string_view(argv[2]) == "--list";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        const auto extension = entry.path().extension();
        if (extension != ".cpp" && extension != ".h") continue;
        if (scanned(fs::relative(entry.path(), source))) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::map<fs::path, std::string> texts;
    std::map<std::string, std::string> named;
    for (const fs::path& file : files) collectNamedSentences(texts[file] = readFile(file), named);

    std::map<std::string, ModuleCount> modules;
    for (const fs::path& file : files) {
        const fs::path relative = fs::relative(file, source);
        scanThrows(moduleOf(relative), relative.generic_string(), texts[file], named, modules);
    }

    std::printf("%-58s %6s %6s %6s %6s\n", "module", "coded", "known", "left", "built");
    ModuleCount total;
    for (const auto& [module, count] : modules) {
        if (count.codedSites == 0 && count.known.empty() && count.untranslated.empty() && count.built.empty()) continue;
        std::printf("%-58s %6d %6zu %6zu %6zu\n", module.c_str(), count.codedSites, count.known.size(),
                    count.untranslated.size(), count.built.size());
        total.codedSites += count.codedSites;
        total.known.insert(count.known.begin(), count.known.end());
        total.untranslated.insert(count.untranslated.begin(), count.untranslated.end());
        total.built.insert(count.built.begin(), count.built.end());
    }
    std::printf("%-58s %6d %6zu %6zu %6zu\n", "all (distinct sentences)", total.codedSites, total.known.size(),
                total.untranslated.size(), total.built.size());
    std::printf("coded: throw sites with a code; known: uncoded sentences the catalogue finds by sentence;\n"
                "left: uncoded sentences shown in English; built: sentences joined from parts at the throw.\n");
    if (list) {
        for (const auto& [module, count] : modules) {
            for (const Sentence& sentence : count.untranslatedPlaces) {
                std::printf("%s\t%s\n", sentence.place.c_str(), sentence.text.c_str());
            }
        }
    }
    return 0;
}
