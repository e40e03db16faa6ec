#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/presentation/entry_forms/entry_field_context.h"

class QLabel;

namespace shelvora {

class DynamicEntryField;

// One section of an entry form: its title and fields in wrapping rows sized by the card's width
// (two columns from 620 up), or, for the basic section with a cover image and identification
// fields, the cover layout (cover column beside the identification fields from 760 up).
class EntrySectionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 12;
    static constexpr int kTwoColumnWidth = 620;
    static constexpr int kCoverColumnWidth = 760;
    static constexpr int kCoverWidth = 220;

    EntrySectionCard(QString sectionKey, QString title, std::vector<nlohmann::ordered_json> fields,
                     const nlohmann::ordered_json& values, EntryFieldContext context,
                     std::function<void(const QString& key, const nlohmann::ordered_json& value)> onFieldChanged,
                     QWidget* parent = nullptr);

    // The section's current values (field key to value); each field takes its own.
    void setValues(const nlohmann::ordered_json& values);
    // Messages keyed "dataFields.<section>.<key>".
    void setFieldMessages(const QMap<QString, QString>& messages);
    void setSearching(bool searching);

    QString sectionKey() const { return _sectionKey; }
    bool usesCoverLayout() const { return _coverLayout; }
    DynamicEntryField* fieldFor(const QString& key) const;
    const std::vector<DynamicEntryField*>& fields() const { return _fields; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Placement {
        DynamicEntryField* field;
        int x;
        int y;
        int width;
    };
    // The fields' places at inner width `width`; answers the height they take.
    int arrange(int width, std::vector<Placement>* placements) const;

    QString _sectionKey;
    QLabel* _title = nullptr;
    std::vector<DynamicEntryField*> _fields;
    DynamicEntryField* _cover = nullptr;
    std::vector<DynamicEntryField*> _identification;
    std::vector<DynamicEntryField*> _remaining;
    bool _coverLayout = false;
};

}  // namespace shelvora
