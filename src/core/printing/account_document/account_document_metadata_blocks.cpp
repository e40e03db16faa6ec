// The metadata block of a financial document: rows on a thermal roll, two cards for payment
// acknowledgements, the "Bill to" and "Invoice details" panels for invoices, and a flow of cards
// for the other kinds; long values follow in full width.
#include "core/printing/account_document/account_document_painter.h"

namespace shelvora::account_document {
namespace {

QString metaText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

bool AccountDocumentPainter::isStatus(const MetadataEntry& entry) const {
    return metaText(entry.label) == _view.statusLabel;
}

double AccountDocumentPainter::fieldHeight(const MetadataEntry& entry, const FieldStyle& fieldStyle,
                                           double width) const {
    const double label = height(metaText(entry.label).toUpper(), fieldStyle.label, width);
    const double valueWidth = isStatus(entry) ? width - 2 * fieldStyle.pillPadX : width;
    double value = height(metaText(entry.value), fieldStyle.value, valueWidth);
    if (isStatus(entry)) value += 2 * fieldStyle.pillPadY;
    return label + fieldStyle.gap + value;
}

void AccountDocumentPainter::drawField(const MetadataEntry& entry, const FieldStyle& fieldStyle, double start, double y,
                                       double width) {
    y += draw(start, y, width, metaText(entry.label).toUpper(), fieldStyle.label, startAlign());
    y += fieldStyle.gap;
    const QString value = metaText(entry.value);
    if (!isStatus(entry)) {
        draw(start, y, width, value, fieldStyle.value, startAlign());
        return;
    }
    // The status in its colour inside a white pill at the start side.
    pdf::TextStyle coloured = fieldStyle.value;
    coloured.color = _view.statusColour;
    const double textWidth = std::min(width - 2 * fieldStyle.pillPadX, _s.textWidth(value, coloured) + 1);
    const double textHeight = height(value, coloured, textWidth);
    _s.fill(span(start, y, textWidth + 2 * fieldStyle.pillPadX, textHeight + 2 * fieldStyle.pillPadY), Qt::white,
            fieldStyle.pillRadius);
    draw(start + fieldStyle.pillPadX, y + fieldStyle.pillPadY, textWidth, value, coloured, startAlign());
}

void AccountDocumentPainter::metadataBlock(pdf::PageFlow& flow) {
    if (_compact) {
        compactEntries(flow);
        return;
    }
    switch (_view.kind) {
        case DocumentKind::Payment: paymentCards(flow); break;
        case DocumentKind::Invoice: invoicePanels(flow); break;
        case DocumentKind::Generic: genericCards(flow); break;
    }
    longEntries(flow);
}

void AccountDocumentPainter::compactEntries(pdf::PageFlow& flow) {
    const pdf::TextStyle label = pdf::textStyle(10, true, tones::muted);
    const pdf::TextStyle value = pdf::textStyle(11, false);
    // One share for the label, two for the value; right to left the label stands at the right.
    const double labelWidth = _contentWidth / 3;
    const double valueWidth = _contentWidth - labelWidth;
    for (const MetadataEntry& entry : _view.entries) {
        const QString labelText = metaText(entry.label);
        const QString valueText = metaText(entry.value);
        if (isLongValue(entry.value)) {
            const double h = height(labelText, label, _contentWidth);
            draw(0, flow.place(h), _contentWidth, labelText, label, startAlign());
            flow.gap(8);
            flowingText(flow, 0, _contentWidth, valueText, value);
            flow.gap(12);
            continue;
        }
        const double h = 20 + std::max(height(labelText, label, labelWidth - 4), height(valueText, value, valueWidth)) + 1;
        const double y = flow.place(h);
        draw(0, y + 10, labelWidth - 4, labelText, label, startAlign());
        draw(labelWidth, y + 10, valueWidth, valueText, value, startAlign());
        _s.fill(span(0, y + h - 1, _contentWidth, 1), tones::rule);
    }
}

void AccountDocumentPainter::paymentCards(pdf::PageFlow& flow) {
    const FieldStyle field{pdf::textStyle(8, true, tones::muted), 4, pdf::textStyle(10, true, tones::ink), 10, 8, 4};
    const double cardWidth = (_contentWidth - 8) / 2;
    const double inner = cardWidth - 24;
    std::vector<MetadataEntry> cards[2];
    for (size_t i = 0; i < _view.entries.size(); ++i) cards[i < 3 ? 0 : 1].push_back(_view.entries[i]);
    auto cardHeight = [&](const std::vector<MetadataEntry>& entries) {
        double h = 10;
        for (const auto& entry : entries) h += 14 + fieldHeight(entry, field, inner);
        return h;
    };
    const double h = std::max(cardHeight(cards[0]), cardHeight(cards[1]));
    const double y = flow.place(h);
    for (int card = 0; card < 2; ++card) {
        const double start = card == 0 ? 0 : cardWidth + 8;
        _s.fill(span(start, y, cardWidth, h), tones::panel, 4);
        double entryY = y + 5;
        for (const auto& entry : cards[card]) {
            drawField(entry, field, start + 12, entryY + 7, inner);
            entryY += 14 + fieldHeight(entry, field, inner);
        }
    }
}

void AccountDocumentPainter::invoicePanels(pdf::PageFlow& flow) {
    const FieldStyle field{pdf::textStyle(7, true, tones::muted), 3, pdf::textStyle(9.5, true, tones::ink), 9, 7, 3};
    const pdf::TextStyle title = pdf::textStyle(8, true, _view.primary, 0.8);
    const double panelWidth = (_contentWidth - 10) / 2;
    const double inner = panelWidth - 28;
    const double cellWidth = (inner - 14) / 2;
    std::vector<MetadataEntry> party;
    std::vector<MetadataEntry> details;
    for (const auto& entry : _view.entries) (isPartyEntry(entry, _input.labels) ? party : details).push_back(entry);
    const QString titles[2] = {QString::fromStdString(labelOr(_input.labels, "billTo", "Bill to")).toUpper(),
                               QString::fromStdString(labelOr(_input.labels, "invoiceDetails", "Invoice details")).toUpper()};

    auto fieldsHeight = [&](int panel) {
        double h = 0;
        if (panel == 0) {
            for (const auto& entry : party) h += fieldHeight(entry, field, inner) + 10;
        } else {
            for (size_t i = 0; i < details.size(); i += 2) {
                double row = fieldHeight(details[i], field, cellWidth);
                if (i + 1 < details.size()) row = std::max(row, fieldHeight(details[i + 1], field, cellWidth));
                h += row + 10;
            }
        }
        return h;
    };
    auto panelHeight = [&](int panel) {
        return std::max(112.0, 11 + height(titles[panel], title, inner) + 6 + 16 + 8 + fieldsHeight(panel) + 3);
    };
    const double h = std::max(panelHeight(0), panelHeight(1));
    const double y = flow.place(h);
    // The panels keep their order in both directions ("Bill to" at the left); the bar stands on
    // each panel's start edge.
    for (int panel = 0; panel < 2; ++panel) {
        const double x = _contentLeft + (panel == 0 ? 0 : panelWidth + 10);
        const QRectF box(x, y, panelWidth, h);
        _s.fill(box, tones::panel);
        _s.stroke(box, tones::rule, 0.5);
        _s.fill(QRectF(_rtl ? x + panelWidth - 3 : x, y, 3, h), _view.primary);
        const pdf::TextAlign align = startAlign();
        double cursor = y + 11;
        const double titleHeight = _s.textHeight(titles[panel], title, inner);
        _s.text(QRectF(x + 14, cursor, inner, titleHeight), titles[panel], title, align);
        cursor += titleHeight + 6;
        _s.line(x + 14, cursor + 8, x + 14 + inner, cursor + 8, tones::rule, 0.5);
        cursor += 16 + 8;
        // Fields are placed in content coordinates; convert the panel's inner start edge.
        const double innerStart = _rtl ? _contentLeft + _contentWidth - (x + 14 + inner) : x + 14 - _contentLeft;
        if (panel == 0) {
            for (const auto& entry : party) {
                drawField(entry, field, innerStart, cursor, inner);
                cursor += fieldHeight(entry, field, inner) + 10;
            }
        } else {
            for (size_t i = 0; i < details.size(); i += 2) {
                double row = fieldHeight(details[i], field, cellWidth);
                drawField(details[i], field, innerStart, cursor, cellWidth);
                if (i + 1 < details.size()) {
                    row = std::max(row, fieldHeight(details[i + 1], field, cellWidth));
                    drawField(details[i + 1], field, innerStart + cellWidth + 14, cursor, cellWidth);
                }
                cursor += row + 10;
            }
        }
    }
}

void AccountDocumentPainter::genericCards(pdf::PageFlow& flow) {
    const FieldStyle field{pdf::textStyle(8, true, tones::muted), 4, pdf::textStyle(10, true, tones::ink), 10, 8, 4};
    const double cardWidth = std::min(
        _contentWidth, (_pageWidth - pdf::mm(_format.marginLeftMm) - pdf::mm(_format.marginRightMm) - 64) / 2);
    const double inner = cardWidth - 24;
    std::vector<MetadataEntry> shortEntries;
    for (const auto& entry : _view.entries) {
        if (!isLongValue(entry.value)) shortEntries.push_back(entry);
    }
    const int perRow = std::max(1, static_cast<int>((_contentWidth + 8) / (cardWidth + 8)));
    for (size_t first = 0; first < shortEntries.size(); first += static_cast<size_t>(perRow)) {
        const size_t last = std::min(shortEntries.size(), first + static_cast<size_t>(perRow));
        double rowHeight = 58;
        for (size_t i = first; i < last; ++i) rowHeight = std::max(rowHeight, 24 + fieldHeight(shortEntries[i], field, inner));
        if (first > 0) flow.gap(8);
        const double y = flow.place(rowHeight);
        for (size_t i = first; i < last; ++i) {
            const double start = static_cast<double>(i - first) * (cardWidth + 8);
            const double h = std::max(58.0, 24 + fieldHeight(shortEntries[i], field, inner));
            _s.fill(span(start, y, cardWidth, h), tones::panel, 4);
            drawField(shortEntries[i], field, start + 12, y + 12, inner);
        }
    }
}

void AccountDocumentPainter::longEntries(pdf::PageFlow& flow) {
    const pdf::TextStyle label = pdf::textStyle(7, true, tones::muted);
    const pdf::TextStyle value = pdf::textStyle(9, false);
    for (const auto& entry : _view.entries) {
        if (!isLongValue(entry.value)) continue;
        flow.gap(12);
        const QString labelText = metaText(entry.label).toUpper();
        draw(0, flow.place(height(labelText, label, _contentWidth)), _contentWidth, labelText, label, startAlign());
        flow.gap(5);
        flowingText(flow, 0, _contentWidth, metaText(entry.value), value);
    }
}

}  // namespace shelvora::account_document
