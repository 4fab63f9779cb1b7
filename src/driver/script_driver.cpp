#include "driver/script_driver.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/file_store.h"

namespace tob {

using nlohmann::ordered_json;

namespace {

ordered_json numberJson(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (v == std::floor(v) && std::abs(v) < 9e15) return static_cast<long long>(v);
    return v;
}

ordered_json storeValueJson(const StoreValue& v) {
    if (const double* d = std::get_if<double>(&v)) return numberJson(*d);
    ordered_json list = ordered_json::array();
    for (double d : std::get<std::vector<double>>(v)) list.push_back(numberJson(d));
    return list;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

ScriptDriver::ScriptDriver(HeadlessWorld& world, std::ostream& out, Renderer render)
    : world_(world), out_(out), render_(std::move(render)) {
    world_.recorder.observer = [this](const Happening& h) {
        ordered_json f = ordered_json::object();
        if (h.kind == "sound") {
            f["name"] = h.op;
            f["from"] = numberJson(h.from);
        } else if (h.kind == "link") {
            f["url"] = h.args.at(0);
            f["window"] = h.args.at(1);
        } else if (h.kind == "log") {
            f["text"] = h.args.at(0);
        } else if (h.kind == "ad" || h.kind == "games") {
            f["op"] = h.op;
            f["args"] = h.args;
        } else if (h.kind == "idle") {
            f["mode"] = h.op;
        } else if (h.kind == "exit") {
            exitPrinted_ = true;
        }
        print(h.kind, f);
    };
    world_.stores->onCommit = [this] {
        ++world_.storeCommits;
        print("store-commit");
    };
}

void ScriptDriver::print(const std::string& type, ordered_json fields) {
    ordered_json line;
    line["t"] = numberJson(std::round(world_.loop.now() * 1000) / 1000);
    line["type"] = type;
    for (auto& [k, v] : fields.items()) line[k] = v;
    out_ << line.dump() << '\n';
}

void ScriptDriver::error(const std::string& message) { print("error", {{"message", message}}); }

bool ScriptDriver::ended() { return world_.lifecycle.ended(); }

int ScriptDriver::run(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        if (!runLine(line)) break;
    out_.flush();
    return 0;
}

rt::ClipPtr ScriptDriver::resolve(const std::string& path, std::string* why) const {
    const size_t dot = path.find('.');
    const std::string first = path.substr(0, dot);
    rt::ClipPtr at = world_.root->rootObject(first);
    if (!at) {
        if (why) *why = "no object " + first + " on the root";
        return nullptr;
    }
    if (dot == std::string::npos) return at;
    rt::Clip* c = at->find(path.substr(dot + 1));
    if (!c) {
        if (why) *why = "no object at " + path;
        return nullptr;
    }
    return c->shared_from_this();
}

void ScriptDriver::tap(const std::string& path) {
    std::string why;
    rt::ClipPtr target = resolve(path, &why);
    if (!target) return error("tap " + path + ": " + why);
    if (!world_.stage.root().contains(target.get())) return error("tap " + path + ": not on the stage");
    why = rt::Stage::whyNotTappable(target.get());
    // Paths in messages start below the root object, as the script's own do.
    const std::string rootPrefix = world_.root->clip().name + ".";
    for (size_t at; (at = why.find(rootPrefix)) != std::string::npos;) why.erase(at, rootPrefix.size());
    if (!why.empty()) return error("tap " + path + ": " + why);
    world_.stage.tap(target);
    world_.afterEvent();
}

void ScriptDriver::pointerAt(const std::string& cmd, std::istream& args) {
    std::string xs, ys, extra;
    args >> xs >> ys >> extra;
    double x = 0, y = 0;
    if (!parseNumber(xs, x) || !parseNumber(ys, y) || !extra.empty())
        return error(cmd + " needs two numbers: " + cmd + " X Y");
    rt::Stage& s = world_.stage;
    if (cmd == "tap-at") {
        s.pointerDown({x, y});
        s.pointerUp({x, y});
    } else if (cmd == "press") {
        s.pointerDown({x, y});
    } else if (cmd == "release") {
        s.pointerUp({x, y});
    } else {
        s.pointerMove({x, y});
    }
    world_.afterEvent();
}

void ScriptDriver::describeClip(const std::string& path) {
    std::string why;
    rt::ClipPtr c = resolve(path, &why);
    ordered_json f;
    f["path"] = path;
    f["exists"] = bool(c);
    if (!c) {
        for (const char* k : {"visible", "frame", "playing", "text", "x", "y"}) f[k] = nullptr;
        return print("clip", f);
    }
    bool shown = world_.stage.root().contains(c.get());
    for (const rt::Clip* a = c.get(); a && shown; a = a->parent()) shown = a->visible;
    f["visible"] = c->visible;
    f["frame"] = c->currentFrame();
    f["playing"] = c->isPlaying();
    f["text"] = c->text ? ordered_json(*c->text) : ordered_json(nullptr);
    f["x"] = numberJson(c->x);
    f["y"] = numberJson(c->y);
    f["shown"] = shown;
    f["totalFrames"] = c->totalFrames();
    print("clip", f);
}

void ScriptDriver::printStore() {
    world_.stores->flushAll();
    auto store = std::dynamic_pointer_cast<FileStore>(world_.stores->open("tobrenna-"));
    ordered_json values = ordered_json::object();
    std::ifstream in(store->path());
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            for (auto& [k, v] : FileStore::parse(ss.str())) values[k] = storeValueJson(v);
        } catch (const std::exception& e) {
            return error(std::string("store: the file on disk is damaged: ") + e.what());
        }
    }
    print("store", {{"values", values}});
}

bool ScriptDriver::runLine(const std::string& raw) {
    if (ended()) return false;
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) return true;
    std::string arg;
    auto rest = [&in] {
        std::string r;
        std::getline(in, r);
        size_t a = r.find_first_not_of(" \t\r");
        return a == std::string::npos ? std::string() : r.substr(a, r.find_last_not_of(" \t\r") - a + 1);
    };
    auto one = [&](std::string& out) {
        out = rest();
        return !out.empty() && out.find_first_of(" \t") == std::string::npos;
    };

    if (cmd == "tap" || cmd == "over" || cmd == "out") {
        if (!one(arg))
            error(cmd + " needs one dotted path");
        else if (cmd == "tap")
            tap(arg);
        else {
            std::string why;
            rt::ClipPtr c = resolve(arg, &why);
            if (!c)
                error(cmd + " " + arg + ": " + why);
            else if (!world_.stage.root().contains(c.get()))
                error(cmd + " " + arg + ": not on the stage");
            else {
                if (cmd == "over")
                    world_.stage.over(c);
                else
                    world_.stage.out(c);
                world_.afterEvent();
            }
        }
    } else if (cmd == "tap-at" || cmd == "press" || cmd == "release" || cmd == "move") {
        pointerAt(cmd, in);
    } else if (cmd == "leave") {
        world_.stage.pointerLeave();
        world_.afterEvent();
    } else if (cmd == "key") {
        if (!one(arg) || (arg != "back" && arg != "other"))
            error("key needs back or other");
        else {
            world_.lifecycle.sendKey(arg == "back" ? Key::Back : Key::Other);
            world_.afterEvent();
        }
    } else if (cmd == "advance") {
        double ms = 0;
        if (!one(arg) || !parseNumber(arg, ms) || ms < 0)
            error("advance needs a number of milliseconds, 0 or more");
        else
            world_.advance(ms);
    } else if (cmd == "deactivate" || cmd == "activate") {
        if (!rest().empty())
            error(cmd + " takes nothing after it");
        else {
            if (cmd == "deactivate")
                world_.lifecycle.sendDeactivate();
            else
                world_.lifecycle.sendActivate();
            world_.afterEvent();
        }
    } else if (cmd == "ad") {
        std::string what;
        in >> what;
        std::string text = rest();
        if (what == "failed") {
            if (world_.ads.onFailedToReceive) world_.ads.onFailedToReceive(text);
            world_.afterEvent();
        } else if (what == "dismissed" && text.empty()) {
            if (world_.ads.onScreenDismissed) world_.ads.onScreenDismissed();
            world_.afterEvent();
        } else
            error("ad needs: ad failed TEXT, or ad dismissed");
    } else if (cmd == "signin") {
        if (!one(arg) || (arg != "ok" && arg != "failed" && arg != "out"))
            error("signin needs ok, failed or out");
        else {
            auto& fn = arg == "ok"       ? world_.games.onSignedIn
                       : arg == "failed" ? world_.games.onSignInFailed
                                         : world_.games.onSignedOut;
            if (fn) fn();
            world_.afterEvent();
        }
    } else if (cmd == "get") {
        std::optional<std::string> v;
        if (one(arg)) v = world_.root->fieldAsJson(arg);
        if (!v)
            error("get: no field named \"" + arg + "\"");
        else
            print("value", {{"name", arg}, {"value", ordered_json::parse(*v)}});
    } else if (cmd == "clip") {
        if (!one(arg))
            error("clip needs one dotted path");
        else
            describeClip(arg);
    } else if (cmd == "store") {
        if (!rest().empty())
            error("store takes nothing after it");
        else
            printStore();
    } else if (cmd == "screenshot") {
        if (!one(arg))
            error("screenshot needs a file name");
        else if (!render_)
            error("screenshot needs --render");
        else {
            std::string why;
            if (!render_(world_.stage, arg, &why)) error("screenshot " + arg + ": " + why);
        }
    } else {
        error("unknown command \"" + cmd + "\"");
    }
    if (ended()) {
        if (!exitPrinted_) print("exit");
        return false;
    }
    return true;
}

}  // namespace tob
