// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QBuffer>
#include <QObject>
#include <memory>

#include "graph/audio_trace.hpp"

class QAudioSink;

namespace quadrix {

/// Plays Sounds on the system's default audio output, one at a time. It opens the output only
/// when asked to play, so that a program that never plays a sound never touches the audio
/// system.
class AudioPlayer : public QObject {
    Q_OBJECT

  public:
    explicit AudioPlayer(QObject* parent = nullptr);
    ~AudioPlayer() override;

    /// Starts `sound` from its beginning in place of whatever is playing. False, with nothing
    /// playing, when the system has no audio output or the output cannot play the sound.
    bool play(const Sound& sound);
    /// Stops whatever is playing; nothing when nothing is.
    void stop();

  private:
    QBuffer buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace quadrix
