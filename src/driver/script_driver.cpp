/*
 * Turns script lines into input for the headless game and prints what follows as JSON lines. The
 * constructor hooks the world's recorder and stores, so happenings are printed while a command is
 * still running, ahead of anything the command prints afterwards. run reads the lines, and runLine
 * cuts the comment off, finds the command's member function in the table and calls it with the
 * rest of the line. Commands that feed input to the game finish with afterEvent, while those that
 * only look do not. A bad command prints an error line and the script goes on.
 */
#include "driver/script_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/file_store.h"
#include "platform/number_text.h"
#include "files/safe_file.h"
#include "runtime/read_number.h"
#include "shell/keyboard_play.h"

namespace tob {

using nlohmann::ordered_json;

namespace {

// A store value is either one number or a list of numbers. get_if tries the single number first;
// std::get then takes the list, and would throw if a further kind of value were ever added to
// StoreValue without a branch here.
ordered_json storeValueJson(const StoreValue& v) {
    if (const double* d = std::get_if<double>(&v)) return numberJson<ordered_json>(*d);
    ordered_json list = ordered_json::array();
    for (double d : std::get<std::vector<double>>(v)) list.push_back(numberJson<ordered_json>(d));
    return list;
}

// The keys a script can press, by name.
struct KeyName {
    const char* name;
    Key key;
};
// Two names may stand for one key, as back and escape do. The names themselves must stay distinct,
// and their order here is the order in which the error of the key command lists them.
constexpr KeyName kKeyNames[] = {
    {"back", Key::Back},   {"escape", Key::Back}, {"other", Key::Other}, {"1", Key::Slot1},
    {"2", Key::Slot2},     {"3", Key::Slot3},     {"4", Key::Slot4},     {"h", Key::Hint},
    {"enter", Key::Enter}, {"space", Key::Space}, {"tab", Key::Tab},     {"shift-tab", Key::ShiftTab},
};

// On text that is no number, out keeps the value it had, so callers must look at the result before
// using it.
bool parseNumber(const std::string& s, double& out) {
    const std::optional<double> v = rt::readNumber(s);
    if (v) out = *v;
    return v.has_value();
}

}  // namespace

// Both callbacks set here hold this object's address, so the driver must stay alive and in place
// for as long as the world can report anything.
ScriptDriver::ScriptDriver(HeadlessWorld& world, std::ostream& out, Renderer render)
    : world_(world), out_(out), render_(std::move(render)) {
    // Everything is printed as it happens; nothing needs a history of a long run.
    world_.recorder.keepHistory = false;
    // The kind of happening decides which fields are read from it. A kind without a branch is
    // still printed, with its time and type alone. The calls of at() throw if a happening carries
    // fewer arguments than its kind needs.
    world_.recorder.observer = [this](const Happening& h) {
        ordered_json f = ordered_json::object();
        if (h.kind == "sound") {
            f["name"] = h.op;
            f["from"] = numberJson<ordered_json>(h.from);
            if (!h.args.empty() && h.args[0] == "muted") f["muted"] = true;  // played, not heard
        } else if (h.kind == "sound-stop") {
            f["name"] = h.op;
        } else if (h.kind == "speak") {
            f["text"] = h.op;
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
            // Remembered so that runLine does not print a second exit line when it finds the game
            // ended.
            exitPrinted_ = true;
        }
        print(h.kind, f);
    };
    world_.stores->onCommit = [this] {
        ++world_.storeCommits;
        print("store-commit");
    };
}

// ordered_json keeps the order of insertion, so t and type lead the line. A field with either of
// those names would overwrite it.
void ScriptDriver::print(const std::string& type, ordered_json fields) {
    ordered_json line;
    // Virtual time is rounded to three decimals: 33.33333 becomes 33333.33, then 33333, then
    // 33.333.
    line["t"] = numberJson<ordered_json>(std::round(world_.loop.now() * 1000) / 1000);
    line["type"] = type;
    for (auto& [k, v] : fields.items()) line[k] = v;
    // Text from scripts, files and settings may hold bytes that are not UTF-8: they are
    // replaced, so that every line stays valid JSON.
    out_ << line.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
}

void ScriptDriver::error(const std::string& message) { print("error", {{"message", message}}); }

bool ScriptDriver::ended() { return world_.lifecycle.ended(); }

// getline also hands over a last line that has no line break, so that command still runs. The stop
// question comes before the read, so once a stop is asked for no further line is taken from the
// input.
int ScriptDriver::run(std::istream& in) {
    std::string line;
    // A script saved by an editor that marks its files UTF-8 starts with a byte-order mark.
    bool first = true;
    // It stops early when asked to, and when what it prints cannot be written any more.
    while ((!stopWhen || !stopWhen()) && out_ && std::getline(in, line)) {
        // rfind with position 0 only tests the start of the line. Left in place, the mark's three
        // bytes would become part of the first command's name, and that command would be unknown.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        if (!runLine(line)) break;
    }
    // The end of the script ends the run as the exit does: a save that failed gets its last try.
    world_.stores->flushAll();
    out_.flush();
    // Failed commands show only as error lines in the output; they do not change this result.
    return 0;
}

std::string ScriptDriver::Args::word() {
    std::string w;
    in_ >> w;
    return w;
}

// Takes everything left, so a second call returns an empty string. The carriage return is trimmed
// too, which lets scripts with Windows line ends work. From two blanks, "a b", a blank and a
// carriage return, the first kept index is 2 and the last 4, so three characters remain.
std::string ScriptDriver::Args::rest() {
    std::string r;
    std::getline(in_, r);
    const size_t a = r.find_first_not_of(" \t\r");
    return a == std::string::npos ? std::string() : r.substr(a, r.find_last_not_of(" \t\r") - a + 1);
}

// out receives the remaining text even when the answer is false; the error message of get relies
// on that to quote what was written.
bool ScriptDriver::Args::one(std::string& out) {
    out = rest();
    return !out.empty() && out.find_first_of(" \t") == std::string::npos;
}

// Built once, at the first call. Where several names lead to one function, that function tells
// them apart by the name it is passed.
const std::map<std::string, ScriptDriver::Command>& ScriptDriver::commands() {
    static const std::map<std::string, Command> table = {
        {"tap", &ScriptDriver::tap},
        {"over", &ScriptDriver::hover},
        {"out", &ScriptDriver::hover},
        {"tap-at", &ScriptDriver::pointerAt},
        {"press", &ScriptDriver::pointerAt},
        {"release", &ScriptDriver::pointerAt},
        {"move", &ScriptDriver::pointerAt},
        {"leave", &ScriptDriver::leave},
        {"key", &ScriptDriver::key},
        {"advance", &ScriptDriver::advance},
        {"deactivate", &ScriptDriver::lifecycle},
        {"activate", &ScriptDriver::lifecycle},
        {"ad", &ScriptDriver::ad},
        {"signin", &ScriptDriver::signin},
        {"get", &ScriptDriver::get},
        {"clip", &ScriptDriver::clip},
        {"bounds", &ScriptDriver::bounds},
        {"store", &ScriptDriver::store},
        {"screenshot", &ScriptDriver::screenshot},
    };
    return table;
}

bool ScriptDriver::runLine(const std::string& raw) {
    if (ended()) return false;
    // Everything from the first # is a comment, with no way to quote it, so no argument can
    // contain that character: "ad failed code #3" passes on just "code".
    Args args(raw.substr(0, raw.find('#')));
    const std::string name = args.word();
    if (name.empty()) return true;
    const auto& table = commands();
    if (auto it = table.find(name); it != table.end())
        (this->*(it->second))(name, args);
    else
        error("unknown command \"" + name + "\"");
    // The command itself may have ended the game. The exit line is added here only if the observer
    // has not printed one already.
    if (ended()) {
        if (!exitPrinted_) print("exit");
        return false;
    }
    return true;
}

void ScriptDriver::tap(const std::string& name, Args& args) {
    std::string path;
    if (!args.one(path)) return error(name + " needs one dotted path");
    // An empty reason means the object can be tapped. A refused tap returns at once, so the game
    // sees neither a tap nor an afterEvent.
    if (std::string why = world_.whyNotTappable(path); !why.empty()) return error("tap " + path + ": " + why);
    world_.stage.tap(world_.object(path));
    world_.afterEvent();
}

void ScriptDriver::hover(const std::string& name, Args& args) {
    std::string path;
    if (!args.one(path)) return error(name + " needs one dotted path");
    std::string why;
    rt::ClipPtr c = world_.objectOnStage(path, &why);
    if (!c) return error(name + " " + path + ": " + why);
    if (name == "over")
        world_.stage.over(c);
    else
        world_.stage.out(c);
    world_.afterEvent();
}

// Both words must be taken before none() is asked, since none() consumes whatever is left of the
// line.
void ScriptDriver::pointerAt(const std::string& name, Args& args) {
    const std::string xs = args.word(), ys = args.word();
    double x = 0, y = 0;
    if (!parseNumber(xs, x) || !parseNumber(ys, y) || !args.none())
        return error(name + " needs two numbers: " + name + " X Y");
    rt::Stage& s = world_.stage;
    // A press and a release at the same point, with afterEvent called once after the pair, whereas
    // separate press and release lines get one each.
    if (name == "tap-at") {
        s.pointerDown({x, y});
        s.pointerUp({x, y});
    } else if (name == "press") {
        s.pointerDown({x, y});
    } else if (name == "release") {
        s.pointerUp({x, y});
    } else {
        s.pointerMove({x, y});
    }
    world_.afterEvent();
}

void ScriptDriver::leave(const std::string&, Args&) {
    world_.stage.pointerLeave();
    world_.afterEvent();
}

void ScriptDriver::key(const std::string&, Args& args) {
    std::string k;
    const KeyName* named = nullptr;
    if (args.one(k))
        for (const KeyName& n : kKeyNames)
            if (k == n.name) named = &n;
    if (!named) {
        std::string names;
        for (const KeyName& n : kKeyNames) names += std::string(names.empty() ? "" : ", ") + n.name;
        return error("key needs one of: " + names);
    }
    // Cleared before the key is sent, so that the report below speaks of this key and not of an
    // earlier one.
    world_.root->keyboard().forgetLast();
    world_.lifecycle.sendKey(named->key);
    // A key of keyboard play tells what it reached, as a tap's effects cannot always show it.
    if (named->key != Key::Back && named->key != Key::Other) {
        const KeyboardPlay& kb = world_.root->keyboard();
        ordered_json f{{"key", k}};
        // reached is null when the key got to nothing, and only then is why added. An empty miss
        // means keyboard play noted no reason, so a general one is given.
        f["reached"] = kb.lastReached().empty() ? ordered_json(nullptr) : ordered_json(kb.lastReached());
        if (kb.lastReached().empty()) f["why"] = kb.lastMiss().empty() ? "the game takes no keys now" : kb.lastMiss();
        print("key", f);
    }
    world_.afterEvent();
}

void ScriptDriver::advance(const std::string&, Args& args) {
    std::string text;
    double ms = 0;
    if (!args.one(text) || !parseNumber(text, ms) || ms < 0)
        return error("advance needs a number of milliseconds, 0 or more");
    // The limit itself is allowed: 24 hours are 86400000 ms, so 86400000 passes and 86400001 is
    // refused.
    if (ms > kLongestAdvance.count())
        return error("advance " + text + ": at most " + std::to_string(std::int64_t(kLongestAdvance.count())) +
                     " ms (a day) at a time");
    world_.advance(rt::Duration(ms));
}

void ScriptDriver::lifecycle(const std::string& name, Args& args) {
    if (!args.none()) return error(name + " takes nothing after it");
    if (name == "deactivate")
        world_.lifecycle.sendDeactivate();
    else
        world_.lifecycle.sendActivate();
    world_.afterEvent();
}

void ScriptDriver::ad(const std::string&, Args& args) {
    const std::string what = args.word();
    const std::string text = args.rest();
    // The failure text may hold blanks or be empty, but dismissed must stand alone: with anything
    // after it, the line falls through to the error.
    if (what == "failed") {
        if (world_.ads.onFailedToReceive) world_.ads.onFailedToReceive(text);
    } else if (what == "dismissed" && text.empty()) {
        world_.dismissAdScreen();
    } else {
        return error("ad needs: ad failed TEXT, or ad dismissed");
    }
    world_.afterEvent();
}

void ScriptDriver::signin(const std::string&, Args& args) {
    std::string what;
    if (!args.one(what) || (what != "ok" && what != "failed" && what != "out"))
        return error("signin needs ok, failed or out");
    // The three callbacks share one type, so a reference can pick one of them without copying it.
    // One that is not set is skipped without an error.
    auto& fn = what == "ok"       ? world_.games.onSignedIn
               : what == "failed" ? world_.games.onSignInFailed
                                  : world_.games.onSignedOut;
    if (fn) fn();
    world_.afterEvent();
}

void ScriptDriver::get(const std::string&, Args& args) {
    std::string field;
    std::optional<std::string> v;
    if (args.one(field)) v = world_.root->fieldAsJson(field);
    // v is empty both when the line is not exactly one word and when the root has no such field,
    // so one message serves both cases.
    if (!v) return error("get: no field named \"" + field + "\"");
    // The field arrives as JSON text. Parsing it puts the value itself into the line, where the
    // bare text would appear as a quoted string.
    print("value", {{"name", field}, {"value", ordered_json::parse(*v)}});
}

void ScriptDriver::clip(const std::string&, Args& args) {
    std::string path;
    if (!args.one(path)) return error("clip needs one dotted path");
    rt::ClipPtr c = world_.object(path);
    ordered_json f;
    f["path"] = path;
    f["exists"] = bool(c);
    // A missing object is an answer, not an error: exists is false and the usual fields are null,
    // while shown and totalFrames are left out.
    if (!c) {
        for (const char* k : {"visible", "frame", "playing", "text", "x", "y"}) f[k] = nullptr;
        return print("clip", f);
    }
    f["visible"] = c->visible();
    f["frame"] = c->currentFrame();
    f["playing"] = c->isPlaying();
    // Null means the clip has no text at all, which differs from an empty string.
    f["text"] = c->text() ? ordered_json(*c->text()) : ordered_json(nullptr);
    f["x"] = numberJson<ordered_json>(c->x());
    f["y"] = numberJson<ordered_json>(c->y());
    f["shown"] = world_.shown(*c);
    f["totalFrames"] = c->totalFrames();
    print("clip", f);
}

void ScriptDriver::bounds(const std::string&, Args& args) {
    std::string path;
    if (!args.one(path)) return error("bounds needs one dotted path");
    rt::ClipPtr c = world_.object(path);
    ordered_json f;
    f["path"] = path;
    f["exists"] = bool(c);
    if (!c) {
        for (const char* k : {"x", "y", "width", "height"}) f[k] = nullptr;
        return print("bounds", f);
    }
    // The object's own rectangle carried through every container's placement: the
    // smallest stage rectangle holding its four corners.
    const rt::Rect local = c->bounds();
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    // All four corners are needed because a turned object can have any of them outermost. A 10 by
    // 20 rectangle at the origin, turned a quarter so that (x, y) goes to (-y, x), has corners (0,
    // 0), (0, 10), (-20, 0) and (-20, 10): x is -20, y 0, width 20 and height 10.
    for (const rt::Point corner :
         {rt::Point{local.x, local.y}, rt::Point{local.x + local.w, local.y}, rt::Point{local.x, local.y + local.h},
          rt::Point{local.x + local.w, local.y + local.h}}) {
        const rt::Point g = c->localToGlobal(corner);
        // The first corner sets all four edges. Starting from the zeros instead would stretch the
        // rectangle to the stage's origin, so an object spanning 100 to 150 would be reported from
        // 0.
        left = first ? g.x : std::min(left, g.x);
        top = first ? g.y : std::min(top, g.y);
        right = first ? g.x : std::max(right, g.x);
        bottom = first ? g.y : std::max(bottom, g.y);
        first = false;
    }
    auto rounded = [](double v) { return numberJson<ordered_json>(std::round(v * 1000) / 1000); };
    f["x"] = rounded(left);
    f["y"] = rounded(top);
    f["width"] = rounded(right - left);
    f["height"] = rounded(bottom - top);
    print("bounds", f);
}

void ScriptDriver::store(const std::string&, Args& args) {
    if (!args.none()) return error("store takes nothing after it");
    // Saved first, because the values printed below are read back from the file and not from the
    // game's memory.
    world_.stores->flushAll();
    auto file = std::dynamic_pointer_cast<FileStore>(world_.stores->open("tobrenna-"));
    ordered_json values = ordered_json::object();
    const FileRead disk = readSmallFile(file->path(), FileStore::kMaxFileBytes);
    if (disk.outcome == FileRead::Outcome::Refused) return error("store: the file on disk is not read: " + disk.why);
    // An outcome that is neither Refused nor Read leaves values as an empty object, which is
    // printed as such.
    if (disk.outcome == FileRead::Outcome::Read) {
        try {
            // The keys come sorted and distinct, so each is appended: looking each up first
            // would make a large store take quadratic time.
            auto& object = values.get_ref<ordered_json::object_t&>();
            for (auto& [k, v] : FileStore::parse(disk.text)) object.emplace_back(k, storeValueJson(v));
        } catch (const std::exception& e) {
            // Returning here means a damaged file yields only the error, never a partial list of
            // values.
            return error(std::string("store: the file on disk is damaged: ") + e.what());
        }
    }
    print("store", {{"values", std::move(values)}});
}

void ScriptDriver::screenshot(const std::string&, Args& args) {
    std::string file;
    if (!args.one(file)) return error("screenshot needs a file name");
    if (!render_) return error("screenshot needs --render");
    std::string why;
    // The renderer fills why when it fails. Success prints nothing, so a script's output shows a
    // screenshot only when it went wrong.
    if (!render_(world_.stage, file, &why)) error("screenshot " + file + ": " + why);
}

}  // namespace tob
