// The music player's track: sixteen bars in C major at 105 beats a minute,
// pad on the left, melody on the right, bells bouncing between them, bass and
// drums in the middle. The last bar thins out and falls quiet just before the
// end, so the track loops back to its first downbeat without a seam.
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instruments.h"
#include "mixer.h"
#include "recipes.h"
#include "runtime/read_number.h"

namespace synth {

namespace {

constexpr double kBeat = 60.0 / 105.0;  // exactly 25200 frames
constexpr int kBars = 16;
constexpr double kBar = 4.0 * kBeat;

struct Note {
    double beat;   // start, in beats from the top of the track
    double beats;  // how long it is held
    int pitch;     // MIDI note; -1 for a rest
};

// Reads a note name such as "C5", "F#4" or "Bb3" as a MIDI number.
int pitchOf(std::string_view name) {
    static constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note name");
    int pitch = kSteps[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++pitch, ++i;
    else if (name[i] == 'b')
        --pitch, ++i;
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        throw std::invalid_argument("bad octave");
    return pitch + 12 * (name[i] - '0' + 1);
}

// Reads a line like "E5:1 G5:.5 r:2" (pitch:beats, r = rest) into notes one after another.
std::vector<Note> phrase(std::string_view text) {
    std::vector<Note> notes;
    double beat = 0.0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string_view token = text.substr(pos, end - pos);
        const std::size_t colon = token.find(':');
        if (colon == std::string_view::npos) throw std::invalid_argument("a note without its beats");
        const std::optional<double> read = rt::readNumber(token.substr(colon + 1));
        if (!read) throw std::invalid_argument("bad beats");
        const double beats = *read;
        const std::string_view name = token.substr(0, colon);
        notes.push_back({beat, beats, name == "r" ? -1 : pitchOf(name)});
        beat += beats;
        pos = end;
    }
    return notes;
}

struct Chord {
    int root;      // bass note
    int tones[3];  // pad voicing
};

constexpr Chord kC{36, {48, 52, 55}}, kAm{45, {45, 48, 52}}, kF{41, {45, 48, 53}}, kG{43, {43, 47, 50}},
    kDm{38, {45, 50, 53}}, kEm{40, {43, 47, 52}};
constexpr Chord kProgression[kBars] = {kC, kAm, kF, kG, kC, kAm, kDm, kG, kF, kG, kEm, kAm, kF, kG, kC, kC};

constexpr std::string_view kMelody =
    "E5:1 G5:1 C6:1.5 B5:.5  A5:1.5 G5:.5 E5:2  F5:1 A5:1 C6:1 A5:1  G5:1.5 F5:.5 D5:2 "
    "E5:1 G5:1 C6:1 E6:1  D6:1.5 C6:.5 A5:2  F5:1 A5:1 D6:1 C6:1  B5:2 G5:1 r:1 "
    "A5:1 C6:1 F6:1.5 E6:.5  D6:1.5 B5:.5 G5:2  G5:1 B5:1 E6:1 D6:1  C6:1.5 B5:.5 A5:2 "
    "A5:.5 G5:.5 A5:1 C6:1 F6:1  E6:1 D6:1 B5:1 G5:1  E6:1.5 D6:.5 C6:1 G5:1  C6:2.5 r:1.5";

double at(int bar, double beat) { return bar * kBar + beat * kBeat; }

}  // namespace

AudioBuffer music() {
    AudioBuffer out(2, kBars * kBar);
    auto put = [&out](const Mono& voice, double when, double gain, double pan) {
        place(out, voice, when, gain, pan, /*wrapAround=*/true);
    };
    constexpr int kLast = kBars - 1;
    // The chords come round again and again: each pad and bass note is made once.
    std::map<std::pair<double, double>, Mono> pads, basses;
    auto made = [](auto& cache, Mono (*voice)(double, double), double note, double held) -> const Mono& {
        auto it = cache.find({note, held});
        if (it == cache.end()) it = cache.emplace(std::pair{note, held}, voice(note, held)).first;
        return it->second;
    };
    auto pad = [&](double note, double held) -> const Mono& { return made(pads, synth::pad, note, held); };
    auto bass = [&](double note, double held) -> const Mono& { return made(basses, synth::bass, note, held); };

    for (const Note& n : phrase(kMelody))
        if (n.pitch >= 0) put(lead(n.pitch - 12, n.beats * kBeat * 0.9), n.beat * kBeat, 0.30, 0.35);

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kProgression[bar];
        const bool last = bar == kLast;

        // Pad: the whole bar on the left (the final bar lets go after three beats).
        const double padHeld = (last ? 3.0 : 4.0) * kBeat - (last ? 0.0 : 0.05);
        for (int tone : chord.tones) put(pad(tone, last ? padHeld - 0.5 : padHeld), at(bar, 0), 0.11, -0.45);

        // Bass: root, a pickup, the fifth and the root again.
        if (last) {
            put(bass(chord.root, 2.5 * kBeat), at(bar, 0), 0.38, 0.0);
        } else {
            put(bass(chord.root, 1.4 * kBeat), at(bar, 0), 0.38, 0.0);
            put(bass(chord.root, 0.4 * kBeat), at(bar, 1.5), 0.30, 0.0);
            put(bass(chord.root + 7, 0.9 * kBeat), at(bar, 2), 0.34, 0.0);
            put(bass(chord.root + 12, 0.9 * kBeat), at(bar, 3), 0.30, 0.0);
        }

        // Bells: eighth-note arpeggios from the fifth bar, hopping between the sides.
        if (bar >= 4 && !last) {
            static constexpr int kPattern[8] = {0, 1, 2, 3, 2, 1, 0, 1};
            for (int step = 0; step < 8; ++step) {
                const int idx = kPattern[step];
                const int pitch = (idx == 3 ? chord.tones[0] + 12 : chord.tones[idx]) + 24;
                put(chime(pitch, 0.5), at(bar, 0.5 * step), 0.10, step % 2 == 0 ? -0.7 : 0.7);
            }
        }

        // Drums: kick on one and three, soft snare on two and four after the intro, off-beat hats.
        put(kick(), at(bar, 0), 0.6, 0.0);
        put(kick(), at(bar, 2), 0.55, 0.0);
        if (bar >= 8 && bar % 2 == 1 && !last) put(kick(), at(bar, 2.5), 0.35, 0.0);
        if (bar >= 4 && !last) {
            put(snare(9000 + bar * 2), at(bar, 1), 0.16, -0.15);
            put(snare(9001 + bar * 2), at(bar, 3), 0.16, -0.15);
        }
        // The last hat dies away well before the loop point, so the loop joins in silence.
        for (int step = 0; step < 4; ++step)
            put(hat(8000 + bar * 4 + step), at(bar, step + 0.5), step % 2 ? 0.09 : 0.07, 0.4);
    }

    // No fade-in: every voice starts from silence at the top, and a fade would soften the
    // first kick of every loop against the downbeats after it.
    finish(out, -21.0, 0.0, 0.004);
    return out;
}

}  // namespace synth
