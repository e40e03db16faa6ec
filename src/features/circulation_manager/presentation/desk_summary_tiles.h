#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QGridLayout;
class QLabel;

namespace shelvora {

// The desk's summary figures: nine tiles that flow 7, 4, 2 or 1 to a line by the width. Money is
// shown in the organization's currency with two decimals.
class DeskSummaryTiles : public QWidget {
    Q_OBJECT
public:
    explicit DeskSummaryTiles(QWidget* parent = nullptr);

    void setSummary(const nlohmann::ordered_json& summary, const std::string& currencySymbol);
    // The value text of the tile of a summary key, for tests.
    QString valueOf(const std::string& key) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange(int perLine);
    void retranslate();

    struct Tile {
        std::string key;
        bool money = false;
        QWidget* frame = nullptr;
        QLabel* label = nullptr;
        QLabel* value = nullptr;
    };
    std::vector<Tile> _tiles;
    QGridLayout* _grid = nullptr;
    int _perLine = 0;
};

}  // namespace shelvora
