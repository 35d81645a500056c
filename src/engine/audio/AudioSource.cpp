#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioInternal.h"

#include <algorithm>

AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::SetVolume(float volume) {
    vol = std::clamp(volume, 0.f, 1.f);
    // One-shots keep their own scale relative to the source volume they started with; the main
    // clip simply follows.
    if (mainVoice > 0) AudioDetail::SetVoiceVolume(mainVoice, mute ? 0.f : vol);
}

void AudioSource::Play() {
    // The old voice goes before the checks below, so Play without a clip or on an inactive source
    // still silences the main clip.
    if (mainVoice > 0) AudioDetail::StopVoice(mainVoice);
    mainVoice = 0;
    if (!clip || !isActiveAndEnabled()) return;
    mainVoice = AudioDetail::StartVoice(clip, mute ? 0.f : vol, loop);
    if (sourcePaused) AudioDetail::SetVoicePaused(mainVoice, true);
}

void AudioSource::PlayOneShot(AudioClip* shot, float volumeScale) {
    if (!shot || !isActiveAndEnabled()) return;
    std::erase_if(voiceIds, [](const Shot& v) { return !AudioDetail::VoiceActive(v.id); });
    int id = AudioDetail::StartVoice(shot, mute ? 0.f : vol * std::clamp(volumeScale, 0.f, 1.f), false);
    if (sourcePaused) AudioDetail::SetVoicePaused(id, true);
    voiceIds.push_back({id, shot});
}

bool AudioSource::IsSounding(const AudioClip* shot) const {
    return std::any_of(voiceIds.begin(), voiceIds.end(),
                       [shot](const Shot& v) { return v.clip == shot && AudioDetail::VoiceActive(v.id); });
}

void AudioSource::Stop() {
    if (mainVoice > 0) AudioDetail::StopVoice(mainVoice);
    mainVoice = 0;
    for (const Shot& v : voiceIds)
        AudioDetail::StopVoice(v.id);
    voiceIds.clear();
    sourcePaused = false;
}

void AudioSource::Pause() {
    sourcePaused = true;
    if (mainVoice > 0) AudioDetail::SetVoicePaused(mainVoice, true);
    for (const Shot& v : voiceIds)
        AudioDetail::SetVoicePaused(v.id, true);
}

void AudioSource::UnPause() {
    sourcePaused = false;
    if (mainVoice > 0) AudioDetail::SetVoicePaused(mainVoice, false);
    for (const Shot& v : voiceIds)
        AudioDetail::SetVoicePaused(v.id, false);
}

bool AudioSource::isPlaying() const {
    if (sourcePaused) return false;
    if (mainVoice > 0 && AudioDetail::VoiceActive(mainVoice)) return true;
    return std::any_of(voiceIds.begin(), voiceIds.end(),
                       [](const Shot& v) { return AudioDetail::VoiceActive(v.id); });
}

float AudioSource::time() const {
    return mainVoice > 0 ? AudioDetail::VoicePosition(mainVoice) : 0.f;
}

void AudioSource::OnDisable() {
    Stop();
}
