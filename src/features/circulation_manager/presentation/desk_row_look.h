#pragma once

#include <QColor>
#include <QString>

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

class CirculationOverduePolicy;
struct CirculationDeskTexts;

// How the desk draws one lookup row's status: chip label and colour, the row tint, and for an
// issued item the line under the chip with its tooltip. Made once per drawing with the
// organization's currency, date pattern and calendar.
class DeskRowLook {
public:
    DeskRowLook(const CirculationDeskTexts& texts, std::string currency, std::string datePattern,
                std::shared_ptr<const CirculationOverduePolicy> policy);

    struct Status {
        QString label;
        QColor chip;
        QColor tint;  // invalid: no tint
        bool issued = false;
        bool overdue = false;
        QString subLabel;  // "Overdue" or "Issued" for an issued item
        QString tooltip;   // the expected return date of an issued item
    };
    Status status(const nlohmann::ordered_json& row, bool isMember) const;
    // A stored copy or member status in the interface language; one of the library's own as stored.
    QString statusName(const QString& stored, bool isMember) const;
    QString dateOnly(const nlohmann::ordered_json& value) const;
    const std::string& currency() const { return _currency; }
    const std::string& datePattern() const { return _datePattern; }
    const CirculationDeskTexts& texts() const { return _texts; }

private:
    const CirculationDeskTexts& _texts;
    std::string _currency;
    std::string _datePattern;
    std::shared_ptr<const CirculationOverduePolicy> _policy;
    std::chrono::system_clock::time_point _now;
};

}  // namespace shelvora
