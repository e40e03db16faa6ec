#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/print_labels/label_page_format.h"
#include "core/domain/print_labels/label_value_readers.h"

// Where labels land on a sheet: the page of a layout, the grid of slots that fits on it, the
// printer profile's correction of each slot and the cutting of label rows into pages.
namespace shelvora::print_labels {

// The page of the layout's paper: Letter with 72-point margins, rolls 297 mm long, A4 otherwise
// with 20 mm; landscape swaps the sides and drops the margins.
LabelPageFormat pageFormatForLayout(const Json& layout);

struct LabelCanvasSizeMm {
    double width = 50;
    double height = 25;
};
// The template canvas size; a side of 0, below 0 or not a number counts as its default (50 or 25),
// so labels never shrink to nothing on the sheet.
LabelCanvasSizeMm labelCanvasSizeMm(const Json& normalizedTemplate);

// The grid map: label and template sizes, margins, gaps, columns and rows that fit, slots per
// page, start position and the first page's skipped slots.
Json effectivePrintLabelGrid(const Json& layout, const LabelPageFormat& pageFormat, const Json& labelTemplate);

struct LabelPlacement {
    double offsetXMm = 0;
    double offsetYMm = 0;
    double scaleX = 1;
    double scaleY = 1;
};
LabelPlacement printLabelPlacementProfile(const Json* profile);
// A copy of the profile with offsets 0 and scales 100 (mirror, rotation and guides stay);
// nothing without a profile.
std::optional<Json> printLabelContentOnlyPrinterProfile(const Json* profile);

struct LabelSlotMm {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
LabelSlotMm printLabelPlacedSlot(const LabelSlotMm& slot, const LabelPlacement& placement);
// The unplaced slot of index k (from 0) on a page of the grid.
LabelSlotMm printLabelGridSlot(const Json& grid, int slotIndex);

struct LabelSheetPage {
    std::size_t firstRow = 0;
    std::size_t rowCount = 0;
    int firstSlot = 0;
};
// The first page takes slots_per_page - first_page_skip rows, later pages slots_per_page; no rows,
// no page.
std::vector<LabelSheetPage> paginatePrintLabelRows(std::size_t rowCount, const Json& grid);

// "Shelf A / Week 3" gives "Shelf-A-Week-3.pdf"; nothing usable gives "print-labels.pdf".
std::string printLabelPdfFileName(const std::string& name);
bool isPrintLabelJobFailed(const Json& job);
// An integer unchanged, another number rounded, text parsed as an integer, else 0.
long long printLabelIntValue(const Json& value);

}  // namespace shelvora::print_labels
