#pragma once
// Sound on the virtual clock: every play is recorded, and each channel moves
// through its asset's real samples as the loop's time goes on, so positions,
// peaks and the end of a playback behave as they would on a speaker.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/peak_index.h"
#include "platform/recording.h"
#include "platform/sound.h"
#include "platform/wav_file.h"
#include "runtime/event_loop.h"

namespace tob {

class VirtualSoundSystem : public SoundSystem {
public:
    // clips: the decoded assets by name; an asset not there plays for silentFor, silent.
    VirtualSoundSystem(rt::EventLoop& loop, Recorder& rec, std::map<std::string, std::shared_ptr<PcmClip>> clips,
                       rt::Duration silentFor = std::chrono::milliseconds(500));
    std::shared_ptr<SoundChannel> play(const std::string& asset, rt::Duration from) override;
    void stopAll() override;
    size_t playingCount() const;

private:
    class Channel;
    rt::EventLoop& loop_;
    Recorder& rec_;
    std::map<std::string, std::shared_ptr<PcmClip>> clips_;
    std::map<std::string, std::shared_ptr<const PeakIndex>> peaks_;  // made at a clip's first play
    rt::Duration silentFor_;
    std::vector<std::shared_ptr<Channel>> live_;  // a playback goes on though nobody holds it
};

// Loads every *.wav of a folder, by file name without extension.
std::map<std::string, std::shared_ptr<PcmClip>> loadSoundFolder(const std::string& dir,
                                                                const std::function<void(const std::string&)>& log);

}  // namespace tob
