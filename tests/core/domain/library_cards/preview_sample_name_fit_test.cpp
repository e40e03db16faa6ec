#include <gtest/gtest.h>

#include <unicode/utf8.h>

#include "core/utils/grapheme_clusters.h"
#include "core/domain/library_cards/preview_sample_name_fit.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

// A measurer for one-line boxes: every character is 1 wide and a line is 10 high.
struct CountingMeasurer {
    int calls = 0;
    CardTextMeasurer measurer() {
        return [this](std::string_view text, std::optional<int> maxLines, double maxWidth) {
            ++calls;
            const double width = static_cast<double>(graphemeCount(text));
            const bool exceeded = maxLines && width > maxWidth;
            return CardTextLayout{.height = 10, .exceededMaxLines = exceeded};
        };
    }
};

CardElement nameElement(bool multiline = false) {
    CardElement element = CardElement::forType("n", "data_field");
    element.value = "{{ full_name }}";
    element.multiline = multiline;
    return element;
}

TEST(PreviewSampleNameFit, Candidates) {
    EXPECT_EQ(memberNameCandidates("  Mohammad   Abdul  Karim "),
              (std::vector<std::string>{"Mohammad Abdul Karim", "M. Abdul Karim", "M. A. Karim"}));
    EXPECT_EQ(memberNameCandidates("Single"), (std::vector<std::string>{"Single"}));
    EXPECT_EQ(memberNameCandidates("A A"), (std::vector<std::string>{"A A", "A. A"}));
    // An initial is a whole user-perceived character: "ক্ষ" is one conjunct.
    EXPECT_EQ(memberNameCandidates("ক্ষমা রায়").at(1), "ক্ষ. রায়");
}

TEST(PreviewSampleNameFit, ShortensStepByStep) {
    const CardElement element = nameElement();
    struct Row {
        double width;
        const char* shown;
    };
    const Row rows[] = {
        {20, "Mohammad Abdul Karim"}, {14, "M. Abdul Karim"}, {11, "M. A. Karim"}, {8, "M. A...."}, {2, "..."},
    };
    for (const auto& row : rows) {
        CountingMeasurer measure;
        EXPECT_EQ(fitMemberNameForPreview(element, "Mohammad Abdul Karim", 12, row.width, measure.measurer()), row.shown)
            << row.width;
    }
    CountingMeasurer measure;
    EXPECT_EQ(fitMemberNameForPreview(element, "Maximiliano", 12, 7, measure.measurer()), "Maxi...");
}

TEST(PreviewSampleNameFit, LeavesOtherTextsAlone) {
    CountingMeasurer measure;
    CardElement other = nameElement();
    other.value = "{{member type}} {{address}}";
    EXPECT_EQ(fitMemberNameForPreview(other, "A very long address text", 12, 3, measure.measurer()),
              "A very long address text");
    EXPECT_EQ(fitMemberNameForPreview(nameElement(), " * ", 12, 3, measure.measurer()), " * ");
    EXPECT_EQ(fitMemberNameForPreview(nameElement(), "Long Name", 0, 3, measure.measurer()), "Long Name");
    EXPECT_EQ(fitMemberNameForPreview(nameElement(), "Long Name", 12, -1, measure.measurer()), "Long Name");
    EXPECT_EQ(measure.calls, 0);
    CardElement named = nameElement();
    named.value = "Name: {{name}}";
    EXPECT_TRUE(templateElementUsesMemberName(named));
    named.value = "{{member_name_2}}";
    EXPECT_FALSE(templateElementUsesMemberName(named));
}

TEST(PreviewSampleNameFit, MultilineBoxesUseTheHeight) {
    // No line limit: the measurer reports two lines (20 high) for texts wider than 5.
    const CardTextMeasurer wrap = [](std::string_view text, std::optional<int> maxLines, double) {
        EXPECT_FALSE(maxLines.has_value());
        return CardTextLayout{.height = graphemeCount(text) > 5 ? 20.0 : 10.0};
    };
    EXPECT_EQ(fitMemberNameForPreview(nameElement(true), "Ann Lee Roe", 25, 5, wrap), "Ann Lee Roe");
    EXPECT_EQ(fitMemberNameForPreview(nameElement(true), "Ann Lee Roe", 12, 5, wrap), "A....");
}

TEST(PreviewSampleNameFit, TruncatesOnClusterBoundaries) {
    // Eight characters: শ্রা ব ন্তী চ ট্টো পা ধ্যা য়.
    ASSERT_EQ(graphemeCount("শ্রাবন্তীচট্টোপাধ্যায়"), 8u);
    for (double width = 4; width <= 7; ++width) {
        const std::string shown = fitTrailingName("শ্রাবন্তীচট্টোপাধ্যায়", [&](std::string_view text) {
            return static_cast<double>(graphemeCount(text)) <= width;
        });
        ASSERT_TRUE(shown.size() > 3 && shown.ends_with("..."));
        const std::string prefix = shown.substr(0, shown.size() - 3);
        // The prefix ends where a character of the name ends.
        const auto boundaries = graphemeBoundaries("শ্রাবন্তীচট্টোপাধ্যায়");
        EXPECT_NE(std::find(boundaries.begin(), boundaries.end(), prefix.size()), boundaries.end()) << shown;
        EXPECT_EQ(graphemeCount(shown), static_cast<std::size_t>(width));
        // Valid UTF-8 throughout.
        int32_t i = 0;
        const auto length = static_cast<int32_t>(shown.size());
        while (i < length) {
            UChar32 c = 0;
            U8_NEXT(reinterpret_cast<const uint8_t*>(shown.data()), i, length, c);
            ASSERT_GE(c, 0);
        }
    }
    EXPECT_EQ(fitTrailingName("Anya Roy", [](std::string_view) { return true; }), "Anya Roy");
    EXPECT_EQ(fitTrailingName("Anya Roy", [](std::string_view text) { return text.size() <= 7; }), "Anya...");
}

TEST(PreviewSampleNameFit, FewMeasureCallsForALongName) {
    const std::string name = std::string(20, 'a') + " " + std::string(19, 'b') + " " + std::string(19, 'c');
    ASSERT_EQ(name.size(), 60u);
    CountingMeasurer measure;
    const std::string shown = fitMemberNameForPreview(nameElement(), name, 12, 10, measure.measurer());
    EXPECT_EQ(shown, "a. b. c...");
    EXPECT_LE(measure.calls, 16 + 6);  // 16 + log2(60)
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
