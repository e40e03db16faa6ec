#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"

#include <QEvent>
#include <QResizeEvent>
#include <QLabel>

#include <algorithm>
#include <array>

#include "core/theme/app_theme.h"
#include "features/collection_manager/domain/entry_required_fields.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<const char*, 5> kIdentificationKeys{"isbn", "title", "subtitle", "author", "contributors"};

int sectionFieldHeight(QWidget* field, int width) {
    const int forWidth = field->hasHeightForWidth() ? field->heightForWidth(width) : -1;
    return std::max(forWidth, field->sizeHint().height());
}

std::string sectionFieldKey(const Json& field) {
    const auto found = field.find("key");
    return found != field.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool sectionIsLongText(const DynamicEntryField* field) { return field->type() == QLatin1String("Long Text"); }

}  // namespace

EntrySectionCard::EntrySectionCard(QString sectionKey, QString title, std::vector<Json> fields, const Json& values,
                                   EntryFieldContext context,
                                   std::function<void(const QString&, const Json&)> onFieldChanged, QWidget* parent)
    : QWidget(parent), _sectionKey(std::move(sectionKey)) {
    setObjectName(QStringLiteral("entrySectionCard-") + _sectionKey);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    std::vector<Json> visible;
    for (auto& field : fields) {
        if (field.value("visible", Json()) != Json(false)) visible.push_back(std::move(field));
    }
    // The cover layout: a basic section with an image field and at least one identification field.
    const Json* coverField = nullptr;
    bool hasIdentification = false;
    for (const auto& field : visible) {
        if (!coverField && field.value("type", Json()) == Json("Image")) coverField = &field;
        const std::string key = sectionFieldKey(field);
        hasIdentification = hasIdentification ||
                            std::find(kIdentificationKeys.begin(), kIdentificationKeys.end(), key) != kIdentificationKeys.end();
    }
    _coverLayout = _sectionKey == QLatin1String("basic") && coverField && hasIdentification;

    if (!visible.empty()) {
        _title = new QLabel(title, this);
        AppTheme::setTextRole(_title, TextRole::TitleMedium);
        QFont bold = _title->font();
        bold.setWeight(QFont::Black);
        _title->setFont(bold);
    }
    const Json noValues = Json::object();
    const Json& sectionValues = values.is_object() ? values : noValues;
    for (const auto& field : visible) {
        const bool isCover = _coverLayout && &field == coverField;
        const QString key = QString::fromStdString(sectionFieldKey(field));
        const Json value = sectionValues.contains(key.toStdString()) ? sectionValues[key.toStdString()] : Json("");
        auto* widget = new DynamicEntryField(field, value, context, isCover, isCover,
                                             [onFieldChanged, key](const Json& changed) { onFieldChanged(key, changed); },
                                             this);
        _fields.push_back(widget);
        if (widget->isRequired() && context.registerRequiredField) {
            context.registerRequiredField(QString::fromStdString(entryDataFocusKey(_sectionKey.toStdString(), key.toStdString())),
                                          widget->focusTarget());
        }
        if (isCover) _cover = widget;
    }
    if (_coverLayout) {
        for (const char* identification : kIdentificationKeys) {
            for (auto* field : _fields) {
                if (field->key() == QLatin1String(identification)) {
                    _identification.push_back(field);
                    break;
                }
            }
        }
        for (auto* field : _fields) {
            const bool isIdentification = std::find(kIdentificationKeys.begin(), kIdentificationKeys.end(),
                                                    field->key().toStdString()) != kIdentificationKeys.end();
            if (field != _cover && !isIdentification) _remaining.push_back(field);
        }
    }
    setVisible(!visible.empty());
}

DynamicEntryField* EntrySectionCard::fieldFor(const QString& key) const {
    for (auto* field : _fields) {
        if (field->key() == key) return field;
    }
    return nullptr;
}

void EntrySectionCard::setValues(const Json& values) {
    for (auto* field : _fields) {
        const std::string key = field->key().toStdString();
        field->setValue(values.is_object() && values.contains(key) ? values[key] : Json(""));
    }
}

void EntrySectionCard::setFieldMessages(const QMap<QString, QString>& messages) {
    for (auto* field : _fields) {
        field->setMessage(messages.value(QStringLiteral("dataFields.") + _sectionKey + QLatin1Char('.') + field->key()));
    }
    updateGeometry();
}

void EntrySectionCard::setSearching(bool searching) {
    for (auto* field : _fields) field->setSearching(searching);
}

int EntrySectionCard::arrange(int width, std::vector<Placement>* placements) const {
    if (_fields.empty()) return 0;
    int y = _title ? _title->sizeHint().height() + kGap : 0;
    auto place = [&](DynamicEntryField* field, int x, int top, int fieldWidth) {
        if (placements) placements->push_back({field, x, top, fieldWidth});
        return sectionFieldHeight(field, fieldWidth);
    };
    // Wrapping rows starting at `top` in a column of `columnWidth` at `left`.
    auto flow = [&](const std::vector<std::pair<DynamicEntryField*, int>>& items, int left, int columnWidth, int top) {
        int x = 0;
        int rowHeight = 0;
        int rowTop = top;
        for (const auto& [field, fieldWidth] : items) {
            if (x > 0 && x + fieldWidth > columnWidth) {
                rowTop += rowHeight + kGap;
                x = 0;
                rowHeight = 0;
            }
            rowHeight = std::max(rowHeight, place(field, left + x, rowTop, fieldWidth));
            x += fieldWidth + kGap;
        }
        return items.empty() ? top : rowTop + rowHeight;
    };
    const int half = width >= kTwoColumnWidth ? (width - kGap) / 2 : width;

    if (_coverLayout && width >= kCoverColumnWidth) {
        const int rest = width - kCoverWidth - kGap;
        const int coverBottom = y + place(_cover, 0, y, kCoverWidth);
        int columnY = y;
        for (auto* field : _identification) columnY += place(field, kCoverWidth + kGap, columnY, rest) + kGap;
        std::vector<DynamicEntryField*> others;
        std::vector<DynamicEntryField*> longTexts;
        for (auto* field : _remaining) (sectionIsLongText(field) ? longTexts : others).push_back(field);
        const int otherWidth = rest >= 560 ? (rest - kGap) / 2 : rest;
        std::vector<std::pair<DynamicEntryField*, int>> items;
        for (std::size_t i = 0; i < others.size(); ++i) {
            const bool lastOdd = others.size() % 2 == 1 && i + 1 == others.size();
            items.emplace_back(others[i], lastOdd ? rest : otherWidth);
        }
        for (auto* field : longTexts) items.emplace_back(field, rest);
        const int columnBottom = items.empty() ? columnY - kGap : flow(items, kCoverWidth + kGap, rest, columnY);
        return std::max(coverBottom, columnBottom);
    }

    std::vector<std::pair<DynamicEntryField*, int>> items;
    const std::vector<DynamicEntryField*>& grouped = _coverLayout ? _remaining : _fields;
    if (_coverLayout) {
        items.emplace_back(_cover, width);
        for (auto* field : _identification) items.emplace_back(field, width);
    }
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        const bool lastOdd = grouped.size() % 2 == 1 && i + 1 == grouped.size();
        items.emplace_back(grouped[i], sectionIsLongText(grouped[i]) || lastOdd ? width : half);
    }
    return flow(items, 0, width, y);
}

int EntrySectionCard::heightForWidth(int width) const { return arrange(width, nullptr); }

QSize EntrySectionCard::sizeHint() const { return {640, heightForWidth(640)}; }

void EntrySectionCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    std::vector<Placement> placements;
    arrange(width(), &placements);
    if (_title) _title->setGeometry(0, 0, width(), _title->sizeHint().height());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (const auto& placement : placements) {
        const int height = sectionFieldHeight(placement.field, placement.width);
        const int x = rightToLeft ? width() - placement.x - placement.width : placement.x;
        placement.field->setGeometry(x, placement.y, placement.width, height);
    }
}

bool EntrySectionCard::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        QResizeEvent resize(size(), size());
        resizeEvent(&resize);
    }
    return QWidget::event(event);
}

}  // namespace shelvora

#include "moc_entry_section_card.cpp"
