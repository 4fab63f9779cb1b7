// Tobrenna: the picture quiz. Starts the game in a window, or headless under a script.
#include <iostream>

#include "app/command_line.h"
#include "app/content_check.h"
#include "app/content_loader.h"
#include "app/error_report.h"
#include "app/windowed_game.h"
#include "driver/headless_run.h"
#include "driver/window_script.h"
#include "frontend/font_check.h"
#include "platform/memory_release.h"

// Parsing may already settle the exit status, and then nothing else is started. Otherwise all work
// runs inside reportingErrors(), whose result becomes the exit status.
int main(int argc, char** argv) {
    tob::returnFreedMemoryPromptly();
    tob::CommandLine cl;
    if (auto status = tob::readCommandLine(argc, argv, "tobrenna", cl)) return *status;
    return tob::reportingErrors(
        [&] {
            // Done before the settings are read and before a mode is chosen, so all three modes
            // pass through it.
            tob::checkContentFolders(tob::defaultContentPaths());
            tob::Settings settings = cl.settingsFile.empty() ? tob::Settings{} : tob::Settings::load(cl.settingsFile);
            // Headless is tested first: a script opens a window only without that flag.
            if (cl.headless) return tob::runHeadlessScript(cl, settings);
            if (!cl.script.empty()) return tob::runWindowScript(cl, settings);
            return tob::runWindowedGame(cl, settings);
        },
        std::cerr);
}
