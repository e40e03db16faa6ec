#pragma once

#include <QPushButton>

#include <nlohmann/json.hpp>

class QLabel;

namespace shelvora {

// "Available" or "Assigned" in a borderless pill: green for a copy that may be lent now, the
// error tint otherwise.
QLabel* inHouseStatusChip(const nlohmann::ordered_json& item, QWidget* parent);

// One item of the results dialog's narrow layout: the cover slot beside the title, the author and
// publisher, accession and scan numbers, who holds it and the status chip. It is a button to
// assistive technology, enabled only for a copy that may be lent now.
class InHouseResultCard : public QPushButton {
    Q_OBJECT
public:
    InHouseResultCard(const nlohmann::ordered_json& item, bool showCover, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // As narrow as the wrapped lines allow, so a card never runs past a narrow screen's edge.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};

}  // namespace shelvora
