#pragma once
// Everything the game reaches of its platform, handed to the root object at launch;
// the local stand-ins for the outside services are built from the same bundle.
// Only references: the app owns each part, and the bundle names them.
#include <string>
#include <vector>

#include "platform/lifecycle.h"  // ScreenFacts, held by value

namespace rt {
class EventLoop;
class Library;
class Stage;
}  // namespace rt

namespace tob {

class AdsClient;
class GamesClient;
class LinkOpener;
class RandomSource;
class SoundSystem;
class Speech;
class StoreProvider;
struct Catalogue;
struct Settings;

// One line of the credits view: a picture (or a whole set, or the fonts and sounds),
// who made it, under which licence, from which package.
struct CreditRow {
    std::string what, author, licence, package;
    bool wholeSet = false;  // a set of pictures, the fonts or the sounds, shown on the first page
};

struct PlatformBundle {
    rt::EventLoop& loop;
    rt::Stage& stage;
    rt::Library& library;
    Lifecycle& lifecycle;
    ScreenFacts screen;
    StoreProvider& stores;
    SoundSystem& sound;
    LinkOpener& links;
    DebugLog& log;
    RandomSource& random;
    const Catalogue& catalogue;
    const Settings& settings;
    // The pictures' and fonts' credits, shown from the help panel.
    std::vector<CreditRow> credits = {};
    // Names read aloud; none where the platform has no voice.
    Speech* speech = nullptr;
};

// The clients of the outside services: the ad network and the game-services provider.
struct ServiceClients {
    AdsClient& ads;
    GamesClient& games;
};

}  // namespace tob
