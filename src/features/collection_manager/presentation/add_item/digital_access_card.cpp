#include "features/collection_manager/presentation/add_item/digital_access_card.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/copy_rows_texts.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kDigitalAccessTwoColumns = 680;

}  // namespace

std::vector<Json> DigitalAccessCard::visibleFields(const std::vector<Json>& fields) {
    std::vector<Json> shown;
    for (const Json& field : fields) {
        if (field.is_object() && field.value("visible", true) != false) shown.push_back(field);
    }
    return shown;
}

DigitalAccessCard::DigitalAccessCard(const QString& title, const std::vector<Json>& fields,
                                     const std::vector<CopyLibraryOption>& libraries, const Json& shared,
                                     const CopyCellContext* context, OnChanged onChanged, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("digitalAccessCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    _grid = new QGridLayout();
    _grid->setSpacing(10);
    column->addLayout(_grid);
    // The library select (when there are libraries) and then the visible copy fields.
    const std::string libraryId = shared.is_object() ? shared.value("libraryId", std::string()) : std::string();
    const std::string_view libraryLabel = copyRowsTexts(LocalizationScope::current()).library;
    const QString library = QString::fromUtf8(libraryLabel.data(), static_cast<qsizetype>(libraryLabel.size()));
    for (const Json& field : copyRowsColumns(visibleFields(fields), libraries, library)) {
        const std::string key = field.value("key", std::string());
        CompactCopyField::Options options;
        options.field = field;
        options.value = shared.is_object() && shared.contains(key) ? shared[key] : Json("");
        options.shelfLibraryId = QString::fromStdString(libraryId);
        options.context = context;
        options.onChanged = [onChanged, key](const Json& value) {
            if (onChanged) onChanged(QString::fromStdString(key), value);
        };
        auto* cell = new CompactCopyField(std::move(options));
        _cells.push_back(cell);
        _fullWidth.push_back(field.value("type", std::string()) == "Long Text");
    }
    layoutCells(width());
}

void DigitalAccessCard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutCells(event->size().width());
}

void DigitalAccessCard::layoutCells(int width) {
    const int columns = width >= kDigitalAccessTwoColumns ? 2 : 1;
    if (columns == _columns) return;
    _columns = columns;
    for (CompactCopyField* cell : _cells) _grid->removeWidget(cell);
    int row = 0;
    int col = 0;
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        if (_fullWidth[i] || columns == 1) {
            if (col != 0) ++row;
            _grid->addWidget(_cells[i], row++, 0, 1, columns);
            col = 0;
            continue;
        }
        _grid->addWidget(_cells[i], row, col);
        if (++col == columns) {
            col = 0;
            ++row;
        }
    }
}

}  // namespace shelvora

#include "moc_digital_access_card.cpp"
