// SPDX-License-Identifier: GPL-3.0-or-later

#include "graph/audio_player.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace quadrix {

namespace {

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
    buffer_.setData(reinterpret_cast<const char*>(sound.samples.data()),
                    static_cast<qsizetype>(sound.samples.size() * sizeof(std::int16_t)));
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
