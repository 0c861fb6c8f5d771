// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/audio_player.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace quadrix {

namespace {

constexpr qint64 LEAD_SILENCE_MICROSECONDS = 30000;

QAudioFormat sound_format() {
    QAudioFormat format;
    format.setSampleRate(AUDIO_SAMPLE_RATE);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent) {}

AudioPlayer::~AudioPlayer() {
    stop();
}

bool AudioPlayer::play(const Sound& sound) {
    stop();
    // Asked afresh each time: headphones plugged in since the last sound are heard.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    const QAudioFormat format = sound_format();
    if (device.isNull() || !device.isFormatSupported(format)) return false;
    // A sink of its own for each sound: Qt 6.4's PulseAudio sink shrinks its buffer at every
    // start, and after a handful of short sounds it is too small to play them whole.
    sink_ = std::make_unique<QAudioSink>(device, format);
    // The output may swallow the first milliseconds of a new stream as it mixes it in (a
    // recording of PulseAudio's output misses up to 15 ms): a little silence goes first, so
    // that the fade-in, and a click at a special point, are heard whole.
    QByteArray data(format.bytesForDuration(LEAD_SILENCE_MICROSECONDS), '\0');
    data.append(reinterpret_cast<const char*>(sound.samples.data()),
                static_cast<qsizetype>(sound.samples.size() * sizeof(std::int16_t)));
    buffer_.setData(data);
    buffer_.open(QIODevice::ReadOnly);
    sink_->start(&buffer_);
    if (sink_->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void AudioPlayer::stop() {
    if (sink_) sink_->stop();
    buffer_.close();
}

}  // namespace quadrix
