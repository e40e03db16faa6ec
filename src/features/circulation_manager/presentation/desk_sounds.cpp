#include "features/circulation_manager/presentation/desk_sounds.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include "features/circulation_manager/domain/desk_tones.h"

namespace shelvora {

SystemDeskSounds::SystemDeskSounds() = default;

SystemDeskSounds::~SystemDeskSounds() {
    if (_sink) _sink->stop();
}

void SystemDeskSounds::click() { play(false); }

void SystemDeskSounds::alert() {
    if (!play(true)) QApplication::beep();
}

bool SystemDeskSounds::play(bool alert) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    QAudioFormat format;
    format.setSampleRate(desk_tones::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return false;
    if (_sink) _sink->stop();
    const auto pcm = desk_tones::samples(alert ? desk_tones::Tone::Alert : desk_tones::Tone::Click);
    _buffer = std::make_unique<QBuffer>();
    _buffer->setData(reinterpret_cast<const char*>(pcm.data()), static_cast<qsizetype>(pcm.size() * sizeof(pcm[0])));
    _buffer->open(QIODevice::ReadOnly);
    _sink = std::make_unique<QAudioSink>(device, format);
    _sink->start(_buffer.get());
    return _sink->error() == QAudio::NoError;
}

}  // namespace shelvora
