// tobrenna-synth OUTDIR [FILE...]
// Writes the game's sounds into OUTDIR/sounds/. With file names given, only those
// are written (handy for checking that the output is reproducible).
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

#include "mixer.h"
#include "recipes.h"
#include "wav_writer.h"

// Returns 0 when everything asked for was written, 2 when OUTDIR is missing and 1 for an unknown
// name, an exception or nothing written. Files finished before a failure stay on disk.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [FILE...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / "sounds";
    // With only OUTDIR given the range is empty, and an empty set means every recipe. Repeated
    // names collapse into one.
    const std::set<std::string> wanted(argv + 2, argv + argc);
    std::set<std::string> notFound = wanted;
    try {
        std::filesystem::create_directories(dir);
        std::size_t written = 0;
        for (const synth::Recipe& recipe : synth::allRecipes()) {
            const std::string name(recipe.file);
            // Skips before make(), so sounds nobody asked for are never rendered.
            if (!wanted.empty() && !wanted.count(name)) continue;
            const synth::AudioBuffer sound = recipe.make();
            synth::writeWav((dir / name).string(), sound);
            // Measured as played, with mono on both speakers, so the printed loudness is on the
            // same scale as the level finish() aims for.
            const synth::meter::Lines played = synth::playedLines(sound);
            std::printf("%-22s %5.0f ms  %s  %6.1f LUFS  %5.1f dBTP\n", name.c_str(), sound.seconds() * 1000.0,
                        sound.channels == 2 ? "stereo" : "mono  ", synth::loudnessOf(played, synth::kSampleRate),
                        synth::meter::truePeakDb(played, synth::kSampleRate));
            ++written;
            notFound.erase(name);
        }
        for (const std::string& unknown : notFound)
            std::fprintf(stderr, "tobrenna-synth: no sound named %s\n", unknown.c_str());
        if (!notFound.empty() || written == 0) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tobrenna-synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
