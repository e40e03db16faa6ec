#pragma once

#include <string>
#include <vector>

#include "core/domain/print_labels/label_value_readers.h"

// How label slots sit on the paper: paper and orientation, the grid, margins, gaps, an optional
// fixed label size and the slot at which printing starts. Every reader normalises a layout first.
namespace shelvora::print_labels {

// Exactly the thirteen layout keys, in their order; unknown keys are dropped, bad numbers take
// the defaults, negatives become 0 and counts below 1 become 1. Numbers keep their kind (an
// integer stays an integer). Throws LabelShapeError when `layout` is present but no object.
Json normalizedPageLayout(const Json& layout);
Json defaultPageLayout();

struct PaperSizeMm {
    double width = 0;
    double height = 0;
};
// Width and height of the layout's paper, landscape swapping them except on rolls.
PaperSizeMm pageLayoutPaperSizeMm(const Json& layout);

// Same paper, orientation, label size, grid, gaps and start (within 0.001); margins not compared.
bool pageLayoutStockSignatureMatches(const Json& a, const Json& b);

// The current layout: the stock preset named by the default layout template id
// ("preset-<id>") replaces a layout without a fixed label size, and one whose stock signature
// still matches it; any other layout stays as stored.
Json hydratePageLayoutStockSize(const Json& layout, const std::string& defaultLayoutTemplateId,
                                const std::vector<Json>& presets);

// The preset's label (else name) when a preset gives exactly this layout, else "A4 3 x 8".
std::string defaultLayoutTemplateName(const Json& layout, const std::vector<Json>& presets);

// "A4 | portrait | 3 x 8 | 3mm x 3mm gap".
std::string pageLayoutSummary(const Json& layout);

}  // namespace shelvora::print_labels
