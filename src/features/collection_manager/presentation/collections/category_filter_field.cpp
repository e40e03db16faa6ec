#include "core/localization/plural_forms.h"
#include "features/collection_manager/presentation/collections/category_filter_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

const CollectionsPageTexts& categoryTexts() { return collectionsPageTexts(LocalizationScope::current()); }
QString categoryText(std::string_view text) { return LocalizationScope::text(text); }

const std::string kUncategorizedCategoryValue = "\"\"";

}  // namespace

std::string categoryFilterLabel(const std::string& value) {
    const auto& texts = categoryTexts();
    if (value.empty()) return std::string(texts.categoryAll);
    const Json decoded = Json::parse(value, nullptr, false);
    if (decoded.is_discarded()) return value;
    if (decoded.is_string()) {
        const auto name = decoded.get<std::string>();
        return name.empty() ? std::string(texts.uncategorized) : name;
    }
    return decoded.dump();
}

namespace {

AppSelectFieldOptions categoryFieldOptions(bool labelAbove) {
    AppSelectFieldOptions options;
    options.label = categoryText(categoryTexts().category);
    options.dense = true;
    options.labelAbove = labelAbove;
    return options;
}

}  // namespace

CategoryFilterField::CategoryFilterField(std::function<CategoryPageLoader()> loaderFor,
                                         std::function<void(const std::string&)> onChanged, bool labelAbove, QWidget* parent)
    : AppSelectField<std::string>(categoryFieldOptions(labelAbove), {}, std::nullopt, {}, parent),
      _loaderFor(std::move(loaderFor)), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("category-filter-field"));
    setOnChanged([this](const std::optional<std::string>& value) {
        if (value && _onChanged) _onChanged(*value);
    });
    setCustomPicker([this](Done done) {
        QPointer<CategoryFilterField> self(this);
        CategoryChooser chooser(_category, _loaderFor ? _loaderFor() : CategoryPageLoader(), window());
        const bool accepted = chooser.exec() == QDialog::Accepted;
        if (!self) return;
        done(accepted ? chooser.chosen() : std::nullopt);
    });
}

void CategoryFilterField::setState(const std::string& materialType, const std::string& category) {
    _materialType = materialType;
    _category = category;
    const std::string type = toLowerAscii(trim(materialType));
    const bool enabled = !type.empty() && type != "all";
    setEnabled(enabled);
    const auto& texts = categoryTexts();
    QString label = category == kUncategorizedCategoryValue
                        ? categoryText(texts.uncategorized) + QStringLiteral(" \u2014 ") + categoryText(texts.noCategoryRecorded)
                        : QString::fromStdString(categoryFilterLabel(category));
    if (!enabled) label = categoryText(texts.selectTypeFirst);
    AppSelectItem<std::string> item;
    item.value = category;
    item.label = label;
    setItems({item});
    setValue(category);
    setToolTip(label);
}

void CategoryFilterField::changeEvent(QEvent* event) {
    AppSelectField<std::string>::changeEvent(event);
    // The caption and the shown choice were worded when set: word them again in the new language.
    if (event->type() == QEvent::LanguageChange) {
        setLabel(categoryText(categoryTexts().category));
        setState(_materialType, _category);
    }
}

int CategoryFilterField::widthFor(int least) const {
    // The text at its bold weight, the box's side paddings and the chevron.
    const QFont font = AppTheme::textFont(14, QFont::ExtraBold);
    return std::max(least, QFontMetrics(font).horizontalAdvance(shownText()) + 14 + 10 + 8 + 18 + 8);
}

CategoryChooser::CategoryChooser(std::string current, CategoryPageLoader loadPage, QWidget* parent)
    : QDialog(parent), _current(std::move(current)), _loadPage(std::move(loadPage)) {
    setObjectName(QStringLiteral("category-chooser"));
    const auto& texts = categoryTexts();
    setWindowTitle(categoryText(texts.category));
    setFixedWidth(460);
    auto* layout = new QVBoxLayout(this);
    _search = new QLineEdit;
    field_limits::limitSearchField(_search);
    _search->setPlaceholderText(categoryText(texts.searchCategories));
    layout->addWidget(_search);
    _list = new QListWidget;
    layout->addWidget(_list, 1);
    _status = new QLabel;
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    layout->addWidget(_status);
    _retry = new QPushButton(categoryText(texts.retry));
    layout->addWidget(_retry);
    auto* footer = new QHBoxLayout;
    _previous = new QToolButton;
    _previous->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    _previous->setToolTip(categoryText(texts.previousPage));
    _next = new QToolButton;
    _next->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::LeftArrow : Qt::RightArrow);
    _next->setToolTip(categoryText(texts.nextPage));
    _position = new QLabel;
    footer->addWidget(_position, 1);
    footer->addWidget(_previous);
    footer->addWidget(_next);
    layout->addLayout(footer);
    auto* cancel = new QPushButton(categoryText(texts.cancel));
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_retry, &QPushButton::clicked, this, &CategoryChooser::fetch);
    connect(_previous, &QToolButton::clicked, this, [this] {
        if (_page < 1) return;
        --_page;
        fetch();
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (_page + 1 >= pageCount()) return;
        ++_page;
        fetch();
    });
    // Typing waits for a pause of 250 ms; an answer to an earlier text is dropped.
    connect(_search, &QLineEdit::textEdited, this, [this] {
        _requests.invalidate();
        _page = 0;
        _loading = true;
        refreshFooter();
        _debounce.start(250, [this] { fetch(); });
    });
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        _debounce.cancel();
        _page = 0;
        fetch();
    });
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        _chosen = item->data(Qt::UserRole).toString().toStdString();
        accept();
    });
    fetch();
}

int CategoryChooser::pageCount() const {
    return static_cast<int>(std::max<long long>(1, (_total + kPageSize - 1) / kPageSize));
}

void CategoryChooser::fetch() {
    _loading = true;
    _failed = false;
    refreshFooter();
    const std::string search = trim(_search->text().toStdString());
    const int offset = _page * kPageSize;
    auto loader = _loadPage;
    runInBackground(
        this, [loader, search, offset] { return loader ? loader(search, offset, kPageSize) : Json::object(); },
        [this](Json answer) { showPage(answer); },
        [this](std::exception_ptr) {
            _loading = false;
            _failed = true;
            refreshFooter();
        },
        {.sequence = &_requests});
}

void CategoryChooser::showPage(const Json& answer) {
    _loading = false;
    const auto& texts = categoryTexts();
    _list->clear();
    auto addEntry = [this](const std::string& value, const QString& label, const QString& subtitle) {
        auto* item = new QListWidgetItem(subtitle.isEmpty() ? label : label + QLatin1Char('\n') + subtitle, _list);
        item->setData(Qt::UserRole, QString::fromStdString(value));
        if (value == _current) item->setIcon(QIcon::fromTheme(QStringLiteral("object-select")));
        item->setSelected(value == _current);
    };
    addEntry("", categoryText(texts.categoryAll), {});
    const Json items = answer.is_object() && answer.contains("items") && answer["items"].is_array() ? answer["items"] : Json::array();
    for (const auto& item : items) {
        const std::string value = item.is_object() && item.contains("value") && item["value"].is_string()
                                      ? item["value"].get<std::string>()
                                      : std::string();
        addEntry(value, QString::fromStdString(categoryFilterLabel(value)),
                 value == kUncategorizedCategoryValue ? categoryText(texts.noCategoryRecorded) : QString());
    }
    _total = answer.is_object() && answer.contains("total") && answer["total"].is_number() ? answer["total"].get<long long>() : 0;
    _status->setText(items.empty() ? categoryText(texts.noCategoriesMatch) : QString());
    refreshFooter();
}

void CategoryChooser::refreshFooter() {
    const auto& texts = categoryTexts();
    if (_loading) _status->setText(categoryText(texts.loading));
    if (_failed) _status->setText(categoryText(texts.categoriesFailed));
    _retry->setVisible(_failed);
    _position->setVisible(!_failed);
    _previous->setVisible(!_failed);
    _next->setVisible(!_failed);
    _position->setText(QString::fromStdString(pluralText(LocalizationScope::current().language(), texts.categoriesCount,
                                                         static_cast<long long>(_total))) +
                       QStringLiteral("   %1/%2").arg(_page + 1).arg(pageCount()));
    _previous->setEnabled(!_loading && _page >= 1);
    _next->setEnabled(!_loading && _page + 1 < pageCount());
}

}  // namespace shelvora

#include "moc_category_filter_field.cpp"
