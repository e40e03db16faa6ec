#pragma once

// A PDF page in points, with the margins the page format carries (the label grid never uses them).
namespace shelvora::print_labels {

struct LabelPageFormat {
    double widthPt = 0;
    double heightPt = 0;
    double marginPt = 0;
};

}  // namespace shelvora::print_labels
