#pragma once

namespace shelvora {

// The desk's two sounds: a click when a scan is accepted and an alert when it is refused.
class DeskSounds {
public:
    virtual ~DeskSounds() = default;
    virtual void click() = 0;
    virtual void alert() = 0;
};

// The system's own bell for the alert; the click stays silent where the system has none.
class SystemDeskSounds final : public DeskSounds {
public:
    void click() override {}
    void alert() override;
};

}  // namespace shelvora
