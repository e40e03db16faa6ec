#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/library_cards/domain/card_print_presets.h"
#include "features/library_cards/domain/card_print_setup.h"

// The rules of the print setup manager and its two editors that need no screen: which rows the
// manager lists and which is the default, and how the editors start, read what is typed and
// write numbers back.
namespace shelvora::library_cards {

enum class CardPrintEditorMode { Create, Edit, Copy };

// What the manager of one tab lists.
struct CardPrintSetupSources {
    CardPrintSettings current;
    // The tab's stored default id ("default_media_template_id" or "default_printer_profile_id").
    std::optional<std::string> defaultId;
    std::vector<CardMediaPreset> mediaPresets;
    std::vector<CardCalibrationPreset> calibrationPresets;
    std::vector<Json> savedLayouts;
    std::vector<Json> printerProfiles;
};

// Built-in presets first, then the saved entries, each with its layer over the current other
// layer. The default: the rows with the stored id when one matches, else the first row whose
// layer equals the current one, else none.
std::vector<CardPrintSetupRow> printSetupRows(CardPrintSettingsTab tab, const CardPrintSetupSources& sources);

// "Copy " and the source's name for a copy, the name for an edit, `fallback` without a source.
std::string editorStartName(CardPrintEditorMode mode, const std::optional<std::string>& sourceName,
                            std::string_view fallback);
// Edits start unticked; new layouts and copies ticked.
bool editorStartsAsDefault(CardPrintEditorMode mode);

// A number in the display unit as millimetres, and back.
double storeMeasure(double value, CardMeasurementUnit unit);
double displayMeasure(std::optional<double> mm, std::optional<double> fallbackMm, CardMeasurementUnit unit);
std::string_view measurementSuffix(CardMeasurementUnit unit);

// The media type chosen: a roll opens its rows, becomes Custom and loses its stored height; a
// sheet keeps at least one row.
CardMediaSettings withMediaType(const CardMediaSettings& media, CardPrintMediaType type);
// Custom takes over the page's current width (and a sheet's height) where none is stored.
CardMediaSettings withPageSize(const CardMediaSettings& media, CardPrintPageSize size);

// A trimmed finite decimal number, else none.
std::optional<double> printNumberFromText(std::string_view text);
// A count typed into the grid: the whole number typed (else `shown`), raised to `minimum`.
int printCountFromText(std::string_view text, int shown, int minimum);
// A grid length as its field starts: two decimals, none for a whole number.
std::string printLengthFieldText(double value);
// The print number field's text: whole numbers plainly; else 3 decimals for "inch", 1 otherwise,
// trailing zeros and point dropped.
std::string formatPrintNumber(double value, std::string_view suffix);
// Halves away from zero (2.5 gives 3, -2.5 gives -3).
int roundedPrintWhole(double value);

// The editor's choice for a stored media detection word: the three it offers, the older "gap" and
// "black_mark" shown as their sensor words; none for another word.
std::optional<std::string> mediaDetectionChoice(std::string_view stored);

}  // namespace shelvora::library_cards
