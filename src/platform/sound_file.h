#pragma once
// Reading the game's sound files by kind: 16-bit PCM WAV (the desktop's) or Ogg
// Vorbis (the browser's, smaller to send), both decoded to the same PcmClip so that
// positions and peaks are measured on the samples themselves.
#include <string>

#include "platform/wav_file.h"

namespace tob {

// Extensions of the sound files the game reads, in the order they are looked for.
inline constexpr const char* kSoundExtensions[] = {".wav", ".ogg"};

// Loads and decodes `path` by its extension (.ogg: Ogg Vorbis, otherwise WAV); throws
// WavError naming the file and the reason.
PcmClip loadSoundFile(const std::string& path);
// Decodes Ogg Vorbis bytes already in memory; `nameForMessages` is used in error messages.
PcmClip parseOggVorbis(const std::vector<unsigned char>& bytes, const std::string& nameForMessages);

}  // namespace tob
