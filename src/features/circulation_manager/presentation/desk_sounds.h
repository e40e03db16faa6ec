#pragma once

#include <memory>

class QAudioSink;
class QBuffer;

namespace shelvora {

// The desk's two sounds: a click when a scan is accepted and an alert when it is refused.
class DeskSounds {
public:
    virtual ~DeskSounds() = default;
    virtual void click() = 0;
    virtual void alert() = 0;
};

// The desk's own tones on the default audio output; without one the alert falls back to the
// system's bell and the click stays silent. A new sound cuts the one still playing.
class SystemDeskSounds final : public DeskSounds {
public:
    SystemDeskSounds();
    ~SystemDeskSounds() override;
    void click() override;
    void alert() override;

private:
    bool play(bool alert);

    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QAudioSink> _sink;
};

}  // namespace shelvora
