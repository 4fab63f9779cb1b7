#pragma once
// Everything the game reaches of its platform, handed to the root object at launch.
#include "platform/lifecycle.h"
#include "platform/links.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "platform/store.h"
#include "questions/catalogue.h"
#include "runtime/event_loop.h"
#include "runtime/library.h"
#include "runtime/stage.h"
#include "services/settings.h"
#include "shell/random_source.h"

#include <string>
#include <vector>

namespace tob {

struct PlatformBundle {
    rt::EventLoop& loop;
    rt::Stage& stage;
    rt::Library& library;
    Lifecycle& lifecycle;
    ScreenFacts screen;
    StoreProvider& stores;
    SoundSystem& sound;
    LinkOpener& links;
    AdsClient& ads;
    GamesClient& games;
    DebugLog& log;
    RandomSource& random;
    const Catalogue& catalogue;
    const Settings& settings;
    // The pictures' and fonts' credits, shown from the help panel.
    std::vector<std::string> credits = {};
};

}  // namespace tob
