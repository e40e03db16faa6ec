#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "features/library_cards/domain/card_print_setup.h"

// The portable files of a saved page layout (".shvlayout") and printer profile (".shvprinter") of
// the Library Cards screen: one two-space JSON object each, unlike the label screen's files of
// the same extensions. An imported file always becomes a new saved layout or profile.
namespace shelvora::library_cards {

enum class CardPrintFileKind { PageLayout, PrinterProfile };

inline constexpr std::uintmax_t kCardPrintFileMaxBytes = 15728640;  // 15 MiB

// ".shvlayout" or ".shvprinter".
std::string_view cardPrintFileExtension(CardPrintFileKind kind);

// The file object of a row: schema, version, "exported_at" (UTC) and the "layout" ("id", "name",
// the page layout keys) or "profile" ("id", then the printer profile payload).
Json cardPrintFileJson(const CardPrintSetupRow& row, CardPrintFileKind kind, SystemTime now);
// Two-space JSON in UTF-8, reals with a decimal point.
std::string encodeCardPrintFile(const Json& file);
// "Front Desk / A4" gives "front-desk-a4.shvlayout"; a name without a Latin letter or digit gives
// "page-layout.shvlayout" (or "printer-profile.shvprinter").
std::string proposedCardPrintFileName(std::string_view name, CardPrintFileKind kind);

struct CardPrintFileContent {
    std::string name;
    // Both layers as the file's object reads; the caller keeps the one of its kind.
    CardPrintSettings settings;
};

// The text of a chosen file; throws FormatError("Invalid page layout package" or "Invalid printer
// profile package") beyond kCardPrintFileMaxBytes or when it cannot be read.
std::string readCardPrintFileText(const std::filesystem::path& file, CardPrintFileKind kind);
// A file's object: its "layout" (or "profile") when that is an object, else the whole object. The
// name is its "name", else the file name without the extension in any letter case, else
// `fallbackName`. Throws FormatError as above when the text is no JSON object.
CardPrintFileContent cardPrintFileContent(std::string_view text, std::string_view fileName, CardPrintFileKind kind,
                                          std::string_view fallbackName);

// Export and import of rows through a CardPrintSetup, logged as the screen logs them.
class CardPrintFiles {
public:
    CardPrintFiles(const CardPrintSetup& setup, const Clock& clock = systemClockInstance())
        : _setup(setup), _clock(clock) {}

    // Writes the row's file (to a temporary name, then renamed over `target`). A built-in row is
    // not exported: false. Failures are logged and thrown.
    bool exportRow(const CardPrintSetupRow& row, CardPrintFileKind kind, const std::filesystem::path& target) const;
    // Saves the file as a new layout (with the current printer profile layer) or a new profile
    // (with the current page layout): the saved record or profile, and for a layout the settings
    // map after the save. `fallbackName` is the localized "Page Layout" or "Printer Profile".
    // Failures are logged and thrown.
    CardPrintSetup::EditorSave importFile(const std::filesystem::path& file, CardPrintFileKind kind, std::string_view fallbackName,
                    const CardPrintSettings& current) const;

private:
    const CardPrintSetup& _setup;
    const Clock& _clock;
};

}  // namespace shelvora::library_cards
