// Tobrenna: the picture quiz. Starts the game in a window, or headless under a script.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "app/content_check.h"
#include "app/content_loader.h"
#include "app/error_report.h"
#include "app/headless_world.h"
#include "app/scratch_folder.h"
#include "app/windowed_game.h"
#include "driver/script_driver.h"
#include "frontend/font_check.h"
#include "frontend/offscreen.h"

namespace {

int runHeadless(const tob::CommandLine& cl, const tob::Settings& settings) {
    // Without a folder of its own, a script never touches the player's saved game, and
    // the folder it gets instead goes when the run ends.
    std::optional<tob::ScratchFolder> scratch;
    if (cl.dataDir.empty()) scratch.emplace();
    tob::HeadlessOptions o;
    o.dataDir = scratch ? scratch->path() : cl.dataDir;
    o.seed = cl.seed.value_or(1);
    o.settings = settings;
    tob::HeadlessWorld world(o);
    tob::ScriptDriver::Renderer render;
    if (cl.render) tob::checkFonts(world.paths);  // screenshots show the game's words
    // One renderer for every screenshot: what it read and made stays warm between them.
    std::unique_ptr<tob::OffscreenCanvas> canvas;
    if (cl.render) {
        canvas = std::make_unique<tob::OffscreenCanvas>(world.paths);
        canvas->setIncremental(!cl.fullRedraw);
        render = [&canvas](rt::Stage& stage, const std::string& file, std::string* why) {
            return canvas->savePng(stage, file, why);
        };
    }
    tob::ScriptDriver driver(world, std::cout, render);
    world.launch();
    if (cl.script == "-") return driver.run(std::cin);
    std::ifstream in(cl.script);
    if (!in || std::filesystem::is_directory(cl.script)) {
        std::cerr << "tobrenna: the script " << cl.script << " cannot be read\n";
        return 2;
    }
    return driver.run(in);
}

}  // namespace

int main(int argc, char** argv) {
    tob::CommandLine cl;
    try {
        cl = tob::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "tobrenna: " << e.what() << "\n"
                  << "Try 'tobrenna --help' for the options.\n";
        return 2;
    }
    if (cl.help) {
        std::cout << tob::usageText();
        return 0;
    }
    if (cl.version) {
        std::cout << tob::versionText();
        return 0;
    }
    return tob::reportingErrors(
        [&] {
            tob::checkContentFolders(tob::defaultContentPaths());
            tob::Settings settings = cl.settingsFile.empty() ? tob::Settings{} : tob::Settings::load(cl.settingsFile);
            if (cl.headless) return runHeadless(cl, settings);
            return tob::runWindowedGame(cl, settings);
        },
        std::cerr);
}
