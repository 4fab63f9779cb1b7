#include "driver/headless_run.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/headless_world.h"
#include "app/scratch_folder.h"
#include "driver/held_signals.h"
#include "driver/script_driver.h"
#include "frontend/font_check.h"
#include "frontend/offscreen.h"

namespace tob {

namespace {

int play(const CommandLine& cl, const Settings& settings) {
    // The script is opened before the game starts: a script that cannot be read starts
    // nothing, leaves no scratch folder behind and prints no line of a game.
    std::ifstream scriptFile;
    if (cl.script != "-") {
        if (!std::filesystem::is_directory(cl.script)) scriptFile.open(cl.script);
        if (!scriptFile.is_open() || !scriptFile) {
            std::cerr << "tobrenna: the script " << cl.script << " cannot be read\n";
            return 2;
        }
    }
    // Without a folder of its own, a script never touches the player's saved game, and
    // the folder it gets instead goes when the run ends.
    std::optional<ScratchFolder> scratch;
    if (cl.dataDir.empty()) scratch.emplace();
    HeadlessOptions o;
    o.dataDir = scratch ? scratch->path() : cl.dataDir;
    o.seed = cl.seed.value_or(1);
    o.settings = settings;
    o.localServices = cl.localServices;
    HeadlessWorld world(o);
    ScriptDriver::Renderer render;
    if (cl.render) checkFonts(world.paths);  // screenshots show the game's words
    // One renderer for every screenshot: what it read and made stays warm between them.
    std::unique_ptr<OffscreenCanvas> canvas;
    if (cl.render) {
        canvas = std::make_unique<OffscreenCanvas>(world.paths, cl.renderWidth, cl.renderHeight);
        canvas->setIncremental(!cl.fullRedraw);
        render = [&canvas](rt::Stage& stage, const std::string& file, std::string* why) {
            return canvas->savePng(stage, file, why);
        };
    }
    ScriptDriver driver(world, std::cout, render);
    driver.stopWhen = &HeldSignals::stopRequested;
    world.launch();
    return cl.script == "-" ? driver.run(std::cin) : driver.run(scriptFile);
}

}  // namespace

int runHeadlessScript(const CommandLine& cl, const Settings& settings) {
    HeldSignals held;  // a run stopped from outside still removes its scratch folder
    const int status = play(cl, settings);
    held.passOn();
    return status;
}

}  // namespace tob
