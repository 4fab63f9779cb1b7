/*
 * Reads clip definitions from JSON art, keeps them by name and checks that together they can be
 * played. A Reader turns JSON into ClipDef values and add() stores them; loadText() does a whole
 * text at one go, while loadFileInSteps() spreads the same work over several calls. Names of clips
 * and actions are not looked up while loading, so checkStructure() or checkComplete() comes after
 * the last load. Mistakes in the art are thrown as ContentError; at play time runAction() reports
 * to onError instead.
 */
#include "library.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "clip.h"
#include "files/json_depth.h"
#include "files/json_split.h"
#include "files/safe_file.h"
#include "read_number.h"

namespace rt {

using nlohmann::json;

namespace {

// Turns the JSON of one source into definitions, key by key. A value of the wrong type met by
// get<>() throws the JSON library's own exception, which the load functions turn into a
// ContentError.
struct Reader {
    std::string source;
    // Filled from @styles before the definitions are read, as style() finds a name only if it is
    // here already.
    std::map<std::string, TextStyle> styles;

    // Puts the source first and then the place, as in "art.json: door.frames: expected a number".
    // It never returns, so code after a failed check can rely on the check.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw ContentError(source + ": " + where + ": " + what);
    }

    // Every number of the art: far beyond any size, place or angle on a stage of 1280 x 800
    // is a mistake, and refused before anything converts it.
    double num(const json& j, const std::string& where) const {
        if (!j.is_number()) fail(where, "expected a number");
        const double v = j.get<double>();
        // Written as a negated range so that a NaN, which fails both comparisons, would be refused
        // too.
        if (!(v >= -Library::kMaxNumber && v <= Library::kMaxNumber))
            fail(where, "expected a number from -1000000 to 1000000");
        return v;
    }

    // A frame number or count: a number from 0 to kMaxFrames, its fraction dropped.
    int frameNumber(const json& j, const std::string& where) const {
        if (!j.is_number()) fail(where, "expected a number");
        const double v = j.get<double>();
        // Tested before the conversion, since turning a double that does not fit into an int is
        // undefined. 0 passes here; def() is what refuses a clip of 0 frames.
        if (!(v >= 0 && v <= Library::kMaxFrames))
            fail(where, "expected a frame number from 0 to " + std::to_string(Library::kMaxFrames));
        return int(v);
    }

    Color color(const json& j, const std::string& where) const {
        if (!j.is_string()) fail(where, "expected a colour like \"#3a7d44\"");
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) fail(where, "colour \"" + s + "\" is not #rrggbb or #rrggbbaa");
        if (s[0] != '#') fail(where, "colour \"" + s + "\" must start with #");
        auto hex = [&](size_t i) -> std::uint8_t {
            // Builds a byte from two digits, the first moved up by four bits: "3a" gives 3, then 3
            // * 16 + 10 = 58. So "#3a7d44" ends as 58, 125, 68 and, without a fourth pair, alpha
            // 255.
            unsigned v = 0;
            for (size_t k = i; k < i + 2; ++k) {
                char c = s[k];
                v <<= 4;
                if (c >= '0' && c <= '9')
                    v |= unsigned(c - '0');
                else if (c >= 'a' && c <= 'f')
                    v |= unsigned(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F')
                    v |= unsigned(c - 'A' + 10);
                else
                    fail(where, "colour \"" + s + "\" has a non-hex digit");
            }
            return std::uint8_t(v);
        };
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : std::uint8_t(255)};
    }

    Rect rect(const json& j, const std::string& where) const {
        if (!j.is_array() || j.size() != 4) fail(where, "expected [x, y, width, height]");
        return {num(j[0], where), num(j[1], where), num(j[2], where), num(j[3], where)};
    }

    std::vector<Point> points(const json& j, const std::string& where) const {
        // The even count lets the loop below read j[i + 1] for each i.
        if (!j.is_array() || j.size() < 4 || j.size() % 2) fail(where, "expected [x1, y1, x2, y2, ...]");
        std::vector<Point> out;
        for (size_t i = 0; i < j.size(); i += 2) out.push_back({num(j[i], where), num(j[i + 1], where)});
        return out;
    }

    // Takes a name, which gives a copy of the stored style, or an object that may build on another
    // through base. A base can be an object with its own base, so this calls itself, no deeper
    // than the text nests.
    TextStyle style(const json& j, const std::string& where) const {
        if (j.is_string()) {
            auto it = styles.find(j.get<std::string>());
            if (it == styles.end()) fail(where, "no text style named \"" + j.get<std::string>() + "\"");
            return it->second;
        }
        if (!j.is_object()) fail(where, "a text style is a name or an object");
        TextStyle t;
        // Read ahead of the other keys, so that what the object sets itself wins: a base of size
        // 20 with "size": 30 gives 30.
        if (j.contains("base")) t = style(j["base"], where);
        for (auto& [k, v] : j.items()) {
            if (k == "base")
                continue;
            else if (k == "font")
                t.font = v.get<std::string>();
            else if (k == "size")
                t.size = num(v, where + ".size");
            else if (k == "color")
                t.color = color(v, where + ".color");
            else if (k == "width")
                t.width = num(v, where + ".width");
            else if (k == "height")
                t.height = num(v, where + ".height");
            else if (k == "wrap")
                t.wrap = v.get<bool>();
            else if (k == "bold")
                t.bold = v.get<bool>();
            else if (k == "vcenter")
                t.vcenter = v.get<bool>();
            else if (k == "align") {
                std::string a = v.get<std::string>();
                if (a == "left")
                    t.align = Align::Left;
                else if (a == "center")
                    t.align = Align::Center;
                else if (a == "right")
                    t.align = Align::Right;
                else
                    fail(where, "align must be left, center or right, not \"" + a + "\"");
            } else
                fail(where, "unknown text style key \"" + k + "\"");
        }
        return t;
    }

    std::pair<int, int> frameRange(const json& j, const std::string& where) const {
        // A single number means that one frame: 3 gives first 3 and last 3.
        if (j.is_number()) return {frameNumber(j, where), frameNumber(j, where)};
        if (!j.is_array() || j.size() != 2) fail(where, "frames is N or [first, last]");
        return {frameNumber(j[0], where), frameNumber(j[1], where)};
    }

    // Reads the part of a graphic that can differ between its start and its "to" state; graphic()
    // calls it for each, with the same kind. at() throws when the key is missing, so graphic()
    // makes sure of it first.
    GraphicShape shape(const json& j, GraphicKind kind, const std::string& where) const {
        GraphicShape s;
        switch (kind) {
            case GraphicKind::Rect:
                s.box = rect(j.at("rect"), where);
                break;
            case GraphicKind::Ellipse:
                s.box = rect(j.at("ellipse"), where);
                break;
            case GraphicKind::Polygon:
                s.points = points(j.at("polygon"), where);
                break;
            case GraphicKind::Line:
                s.points = points(j.at("line"), where);
                break;
            case GraphicKind::Image:
                s.box = rect(j.at("box"), where);
                break;
        }
        if (j.contains("radius")) s.radius = num(j["radius"], where + ".radius");
        if (j.contains("alpha")) s.alpha = num(j["alpha"], where + ".alpha");
        if (j.contains("rotation")) s.rotation = num(j["rotation"], where + ".rotation");
        return s;
    }

    Graphic graphic(const json& j, const std::string& where) const {
        if (!j.is_object()) fail(where, "a graphic is an object");
        Graphic g;
        if (j.contains("rect"))
            g.kind = GraphicKind::Rect;
        else if (j.contains("ellipse"))
            g.kind = GraphicKind::Ellipse;
        else if (j.contains("polygon"))
            g.kind = GraphicKind::Polygon;
        else if (j.contains("line"))
            g.kind = GraphicKind::Line;
        else if (j.contains("image")) {
            g.kind = GraphicKind::Image;
            g.image = j["image"].get<std::string>();
            if (!j.contains("box")) fail(where, "an image needs a box [x, y, width, height]");
        } else
            fail(where, "a graphic needs one of rect, ellipse, polygon, line, image");
        g.shape = shape(j, g.kind, where);
        if (j.contains("to")) {
            // A copy, filled up from the start values so that shape() finds its geometry: {"rect":
            // [0, 0, 10, 10], "to": {"alpha": 0}} ends with the same rect and alpha 0. "to" is
            // left out of the filling, as it would only nest the end state in itself.
            json to = j["to"];
            // Keys not moved keep their start value.
            for (auto& [k, v] : j.items())
                if (!to.contains(k) && k != "to") to[k] = v;
            g.to = shape(to, g.kind, where + ".to");
        }
        if (j.contains("fill")) g.fill = color(j["fill"], where + ".fill");
        if (j.contains("stroke")) g.stroke = color(j["stroke"], where + ".stroke");
        if (j.contains("strokeWidth")) g.strokeWidth = num(j["strokeWidth"], where + ".strokeWidth");
        if (j.contains("frames")) std::tie(g.firstFrame, g.lastFrame) = frameRange(j["frames"], where + ".frames");
        // Keep this in step with the keys read above and in shape(): a key missing here is refused
        // even if code reads it.
        static const char* known[] = {"rect",  "ellipse",  "polygon", "line", "image",  "box",         "radius",
                                      "alpha", "rotation", "to",      "fill", "stroke", "strokeWidth", "frames"};
        for (auto& [k, v] : j.items()) {
            bool ok = false;
            for (auto* kk : known) ok = ok || k == kk;
            if (!ok) fail(where, "unknown graphic key \"" + k + "\"");
        }
        if (g.kind == GraphicKind::Line && !g.stroke) fail(where, "a line needs a stroke colour");
        return g;
    }

    // Both forms give the same list: "stop; call ding" or ["stop", "call ding"]. The command names
    // are checked here, but not the frame, label or action in the argument; checkComplete() finds
    // unknown actions.
    std::vector<ScriptCommand> script(const json& j, const std::string& where) const {
        std::vector<std::string> parts;
        if (j.is_string()) {
            std::stringstream ss(j.get<std::string>());
            std::string part;
            while (std::getline(ss, part, ';')) parts.push_back(part);
        } else if (j.is_array()) {
            for (auto& p : j) parts.push_back(p.get<std::string>());
        } else
            fail(where, "a frame script is \"cmd; cmd\" or a list of commands");
        std::vector<ScriptCommand> out;
        for (auto p : parts) {
            size_t a = p.find_first_not_of(" \t"), b = p.find_last_not_of(" \t");
            // Blank parts are dropped, so a closing ";" is no error.
            if (a == std::string::npos) continue;
            p = p.substr(a, b - a + 1);
            ScriptCommand c;
            // The op ends at the first space, and what follows the spaces is the argument:
            // "gotoAndStop  open" gives "gotoAndStop" and "open". The trimming above makes sure
            // that something follows a space found here.
            size_t sp = p.find(' ');
            c.op = p.substr(0, sp);
            if (sp != std::string::npos) c.arg = p.substr(p.find_first_not_of(' ', sp));
            bool needsArg = c.op != "stop" && c.op != "play";
            if (c.op != "stop" && c.op != "play" && c.op != "gotoAndStop" && c.op != "gotoAndPlay" && c.op != "hide" &&
                c.op != "show" && c.op != "call")
                fail(where, "unknown script command \"" + c.op + "\"");
            if (needsArg && c.arg.empty()) fail(where, "\"" + c.op + "\" needs an argument");
            out.push_back(c);
        }
        return out;
    }

    // The clip a child shows is kept as a name and looked up by checkStructure(), so a child may
    // use a clip that is loaded later.
    ChildSpec child(const json& j, const std::string& where) const {
        if (!j.is_object() || !j.contains("name")) fail(where, "a child needs a name");
        ChildSpec c;
        c.name = j["name"].get<std::string>();
        std::string w = where + " " + c.name;
        // The JSON object holds its keys sorted, so "scale" comes before "scaleX" and "scaleY" and
        // the more exact key wins: a scale of 2 with a scaleX of 3 gives 3 across and 2 down.
        for (auto& [k, v] : j.items()) {
            if (k == "name")
                continue;
            else if (k == "clip")
                c.def = v.get<std::string>();
            else if (k == "x")
                c.x = num(v, w + ".x");
            else if (k == "y")
                c.y = num(v, w + ".y");
            else if (k == "scale")
                c.scaleX = c.scaleY = num(v, w + ".scale");
            else if (k == "scaleX")
                c.scaleX = num(v, w + ".scaleX");
            else if (k == "scaleY")
                c.scaleY = num(v, w + ".scaleY");
            else if (k == "rotation")
                c.rotation = num(v, w + ".rotation");
            else if (k == "alpha")
                c.alpha = num(v, w + ".alpha");
            else if (k == "visible")
                c.visible = v.get<bool>();
            else if (k == "frames")
                std::tie(c.firstFrame, c.lastFrame) = frameRange(v, w + ".frames");
            else if (k == "text")
                c.text = v.get<std::string>();
            else if (k == "style")
                c.textStyle = style(v, w + ".style");
            else if (k == "mouseEnabled")
                c.mouseEnabled = v.get<bool>();
            else if (k == "mouseChildren")
                c.mouseChildren = v.get<bool>();
            else if (k == "startFrame")
                c.startFrame = frameNumber(v, w + ".startFrame");
            else if (k == "stopped")
                c.stopped = v.get<bool>();
            else
                fail(w, "unknown child key \"" + k + "\"");
        }
        // Text without a style gets the default one, so text from here on comes with a style;
        // def() does the same.
        if (c.text && !c.textStyle) c.textStyle = TextStyle{};
        return c;
    }

    ClipDef def(const std::string& name, const json& j) const {
        if (!j.is_object()) fail(name, "a clip definition is an object");
        ClipDef d;
        d.name = name;
        for (auto& [k, v] : j.items()) {
            if (k == "frames")
                d.frames = frameNumber(v, name + ".frames");
            else if (k == "labels") {
                for (auto& [label, f] : v.items()) d.labels[label] = frameNumber(f, name + ".labels." + label);
            } else if (k == "scripts") {
                for (auto& [f, cmds] : v.items()) {
                    const std::optional<int> frame = readInteger(f);
                    if (!frame) fail(name + ".scripts", "frame \"" + f + "\" is not a number");
                    d.scripts[*frame] = script(cmds, name + ".scripts." + f);
                }
            } else if (k == "graphics") {
                int i = 0;
                // The index serves the error messages: the third graphic of door is
                // door.graphics[2].
                for (auto& g : v) d.graphics.push_back(graphic(g, name + ".graphics[" + std::to_string(i++) + "]"));
            } else if (k == "children") {
                for (auto& c : v) d.children.push_back(child(c, name + ".children"));
            } else if (k == "hitArea")
                d.hitArea = rect(v, name + ".hitArea");
            else if (k == "text")
                d.text = v.get<std::string>();
            else if (k == "style")
                d.textStyle = style(v, name + ".style");
            else if (k == "comment")
                continue;
            else
                fail(name, "unknown key \"" + k + "\"");
        }
        if (d.text && !d.textStyle) d.textStyle = TextStyle{};
        // Checked after the loop, when both the frame count and the labels are known. Frames count
        // from 1; a count of 0.5 has lost its fraction by now and is refused as 0.
        if (d.frames < 1) fail(name, "frames must be at least 1");
        for (auto& [label, f] : d.labels)
            if (f < 1 || f > d.frames) fail(name, "label \"" + label + "\" points outside the timeline");
        return d;
    }
};

}  // namespace

void Library::loadFile(const std::string& path) {
    const tob::FileRead file = tob::readSmallFile(path, kMaxFileBytes);
    if (file.outcome == tob::FileRead::Outcome::Missing) throw ContentError(path + ": cannot be read: it is missing");
    if (file.outcome == tob::FileRead::Outcome::Refused) throw ContentError(path + ": cannot be read: " + file.why);
    loadText(file.text, path);
}

// Definitions are added as they are read, so when a later one throws, those before it stay in the
// library.
void Library::loadText(const std::string& text, const std::string& sourceName) {
    json root;
    try {
        // Deeper than any art needs: refused before it is read, so that nothing walks it.
        if (tob::nestsDeeperThan(text, kMaxJsonDepth))
            throw ContentError(sourceName + ": values nest more than " + std::to_string(kMaxJsonDepth) + " deep");
        root = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
        throw ContentError(sourceName + ": not valid JSON: " + e.what());
    }
    if (!root.is_object()) throw ContentError(sourceName + ": the file must hold an object of clip definitions");
    Reader r{sourceName, {}};
    try {
        // Styles are read in key order, so one can build by name on another that sorts before it:
        // "a" can be the base of "b", but not "b" of "a".
        if (root.contains("@styles"))
            for (auto& [k, v] : root["@styles"].items()) r.styles[k] = r.style(v, "@styles." + k);
        for (auto& [name, j] : root.items()) {
            if (name == "@styles" || name == "@comment") continue;
            ClipDef d = r.def(name, j);
            d.source = sourceName;
            add(std::move(d));
        }
    } catch (const json::exception& e) {
        throw ContentError(sourceName + ": wrong type of value: " + e.what());
    }
}

// Reads the file and finds its members now, and returns a function to be called until it gives
// true. The function holds a pointer to this library, which must outlive it. bytesPerStep must be
// above 0, or the steps never get to a definition. A step can throw ContentError as loadText()
// does, with the definitions of earlier steps already added.
std::function<bool()> Library::loadFileInSteps(const std::string& path, std::size_t bytesPerStep) {
    tob::FileRead file = tob::readSmallFile(path, kMaxFileBytes);
    if (file.outcome == tob::FileRead::Outcome::Missing) throw ContentError(path + ": cannot be read: it is missing");
    if (file.outcome == tob::FileRead::Outcome::Refused) throw ContentError(path + ": cannot be read: " + file.why);
    // Shared by the returned function and its copies. byKey points into members, next into byKey,
    // and the value spans are offsets into text, so none of the three may change once the first
    // step has run.
    struct Pending {
        std::string text, source;
        std::optional<std::vector<tob::JsonMember>> members;
        // By key, as the whole file's object holds them: in key order, the last of a
        // key that comes twice.
        std::map<std::string, const tob::JsonMember*> byKey;
        std::map<std::string, const tob::JsonMember*>::const_iterator next;
        Reader reader;
        bool started = false;
    };
    auto p = std::make_shared<Pending>();
    p->text = std::move(file.text);
    p->source = path;
    p->reader.source = path;
    // Left unset when the text nests too deep or jsonObjectMembers() gives no list; the first step
    // then hands the text to loadText(), which loads it or throws the full error.
    if (!tob::nestsDeeperThan(p->text, kMaxJsonDepth)) p->members = tob::jsonObjectMembers(p->text, {0, p->text.size()});
    return [this, p, bytesPerStep]() -> bool {
        if (!p->members) {
            loadText(p->text, p->source);
            return true;
        }
        // A member whose text does not read: the whole file read as it always was,
        // which says what is wrong with it.
        auto value = [&p, this](const tob::JsonSpan& m) {
            try {
                return json::parse(p->text.begin() + std::ptrdiff_t(m.from), p->text.begin() + std::ptrdiff_t(m.to),
                                   nullptr, true, /*ignore_comments=*/true);
            } catch (const json::parse_error&) {
                loadText(p->text, p->source);
                throw ContentError(p->source + ": not valid JSON");  // (loadText has thrown already)
            }
        };
        try {
            if (!p->started) {
                // The first step finds the definitions; the reading starts at the next.
                p->started = true;
                for (const tob::JsonMember& m : *p->members) {
                    std::string key;
                    try {
                        key = json::parse(m.key).get<std::string>();
                    } catch (const json::exception&) {
                        loadText(p->text, p->source);
                        throw ContentError(p->source + ": not valid JSON");
                    }
                    p->byKey[key] = &m;
                }
                // What the steps never read must still be JSON, as the whole file's reading would insist.
                for (const tob::JsonMember& m : *p->members) {
                    const auto chosen = p->byKey.find(json::parse(m.key).get<std::string>());
                    // The chosen members are parsed when their turn comes. What is left is
                    // @comment and the earlier copies of a repeated key, for which a check of the
                    // syntax is enough.
                    if (chosen->second == &m && chosen->first != "@comment") continue;
                    if (!json::accept(p->text.begin() + std::ptrdiff_t(m.value.from),
                                      p->text.begin() + std::ptrdiff_t(m.value.to), true)) {
                        loadText(p->text, p->source);
                        throw ContentError(p->source + ": not valid JSON");
                    }
                }
                p->next = p->byKey.begin();
                // Styles must be there before the first definition, so they are read whole in this
                // step, whatever their size.
                if (auto s = p->byKey.find("@styles"); s != p->byKey.end()) {
                    json styles = value(s->second->value);
                    for (auto& [k, v] : styles.items()) p->reader.styles[k] = p->reader.style(v, "@styles." + k);
                }
                return p->next == p->byKey.end();
            }
            std::size_t read = 0;
            // The budget is checked before a definition and not within it, so a step can go over:
            // with 1000 bytes and definitions of 600, it reads two. Skipped keys cost nothing.
            while (p->next != p->byKey.end() && read < bytesPerStep) {
                const auto& [name, m] = *p->next++;
                if (name == "@styles" || name == "@comment") continue;
                json j = value(m->value);
                read += m->value.to - m->value.from;
                ClipDef d = p->reader.def(name, j);
                d.source = p->source;
                add(std::move(d));
            }
        } catch (const json::exception& e) {
            throw ContentError(p->source + ": wrong type of value: " + e.what());
        }
        return p->next == p->byKey.end();
    };
}

void Library::add(ClipDef def) {
    // Copied first, because the move below takes def's name along, and the right side of an
    // assignment is worked out before defs_[n].
    std::string n = def.name;
    // The definition has its own place on the heap, so pointers from find() stay good as other
    // names are added. Adding the same name again destroys the old definition and leaves pointers
    // to it dangling.
    defs_[n] = std::make_unique<ClipDef>(std::move(def));
}

const ClipDef* Library::find(const std::string& name) const {
    auto it = defs_.find(name);
    return it == defs_.end() ? nullptr : it->second.get();
}

// For callers that cannot go on without the clip: it throws where find() gives null.
const ClipDef& Library::get(const std::string& name) const {
    const ClipDef* d = find(name);
    if (!d) throw ContentError("no clip definition named \"" + name + "\"");
    return *d;
}

namespace {

// The frame that entering the given frame moves the clip on to at once, by its script, as
// Clip::runScripts plays it; 0 when it stays there, or when a game action runs first, which
// may take it anywhere.
int movesOnTo(const ClipDef& d, int frame) {
    auto it = d.scripts.find(frame);
    if (it == d.scripts.end()) return 0;
    for (const ScriptCommand& cmd : it->second) {
        // The order counts: on frame 5, "gotoAndPlay 2; call x" gives 2, while "call x;
        // gotoAndPlay 2" gives 0.
        if (cmd.op == "call") return 0;
        if (cmd.op != "gotoAndStop" && cmd.op != "gotoAndPlay") continue;
        const int n = readInteger(cmd.arg).value_or(d.frameOf(cmd.arg));
        if (n >= 1 && n <= d.frames && n != frame) return n;  // else the clip stays and the script goes on
    }
    return 0;
}

// Frame scripts that send a clip from frame to frame and back to where it began: entering
// any of those frames would never end.
void checkFrameScripts(const ClipDef& d) {
    for (const auto& [first, cmds] : d.scripts) {
        // The frames passed so far, in order. Each turn adds a new frame or ends the walk, so the
        // walk is no longer than the timeline.
        std::vector<int> path{first};
        for (int next = movesOnTo(d, first); next != 0; next = movesOnTo(d, next)) {
            auto again = std::find(path.begin(), path.end(), next);
            if (again == path.end()) {
                path.push_back(next);
                continue;
            }
            // The chain starts where the loop does, not where the walk did: with 1 going to 4, 4
            // to 7 and 7 to 4, the walk from 1 reports "4 > 7 > 4".
            std::string chain;
            for (; again != path.end(); ++again) chain += std::to_string(*again) + " > ";
            throw ContentError(d.source + ": the frame scripts of " + d.name + " send it round in a loop: frame " +
                               chain + std::to_string(next));
        }
    }
}

}  // namespace

void Library::checkStructure() const {
    // Depth-first through the children, on a list of its own rather than the call stack (art
    // may nest clips deep): a clip met again while its own children are being walked contains
    // itself, and creating it would never end; a path deeper than kMaxNesting is refused, as
    // creating, drawing and touching clips go down it.
    enum class Mark { Unseen, Open, Done };
    std::map<std::string, Mark> marks;
    struct Step {
        const ClipDef* def;
        size_t next = 0;   // the child to look at next
        size_t below = 0;  // the deepest nesting among the children walked so far
    };
    std::map<std::string, size_t> heights;  // of the clips walked: how deep clips nest in them, themselves included
    std::vector<Step> path;
    // Names the files of the clips on the path from the given place on, each once, since a loop
    // may run across several files.
    auto sourcesOf = [&path](size_t from) {
        std::string files;
        std::set<std::string> seen;
        for (size_t i = from; i < path.size(); ++i)
            if (seen.insert(path[i].def->source).second) files += (files.empty() ? "" : ", ") + path[i].def->source;
        return files;
    };
    // Walks top and whatever it holds that was not walked before. path keeps the Open clips,
    // outermost first; a clip leaves it as Done, with its height stored.
    auto walk = [&](const ClipDef& top) {
        marks[top.name] = Mark::Open;
        path.push_back({&top});
        while (!path.empty()) {
            Step& step = path.back();
            // With its children walked, a clip's height is the deepest of theirs plus 1: if a
            // holds b and b holds c, then c gets 1, b 2 and a 3.
            if (step.next == step.def->children.size()) {
                marks[step.def->name] = Mark::Done;
                const size_t height = heights[step.def->name] = step.below + 1;
                path.pop_back();
                if (!path.empty()) path.back().below = std::max(path.back().below, height);
                continue;
            }
            const ChildSpec& c = step.def->children[step.next++];
            const ClipDef* inner = c.def.empty() ? nullptr : find(c.def);
            // A child without a clip adds no depth. An unknown name is passed over too, as the
            // loop at the end checks the names in each definition itself.
            if (!inner) continue;
            const Mark m = marks[inner->name];
            if (m == Mark::Open) {
                size_t from = 0;
                while (path[from].def != inner) ++from;
                std::string chain;
                for (size_t i = from; i < path.size(); ++i) chain += path[i].def->name + " > ";
                throw ContentError(sourcesOf(from) + ": a clip contains itself: " + chain + inner->name);
            }
            // (a clip walked before brings the depth of what it holds)
            const size_t height = m == Mark::Done ? heights[inner->name] : 1;
            // path.size() counts the clips from top down to this one. With a limit of 4 and 3 on
            // the path, a clip of height 1 still fits, while one of height 2 makes 5 and is
            // refused. A clip not walked yet counts as 1, and its children are tested as the walk
            // goes down.
            if (path.size() + height > kMaxNesting) {
                // Shortened to its ends: a path of a, b, c with d to come reads "a > ... > c > d".
                std::string chain = path.front().def->name + " > ";
                if (path.size() > 2) chain += "... > ";
                if (path.size() > 1) chain += path.back().def->name + " > ";
                chain += inner->name + (m == Mark::Done ? " > ..." : "");
                throw ContentError(sourcesOf(0) + ": clips nest more than " + std::to_string(kMaxNesting) +
                                   " deep: " + chain);
            }
            // Its stored height is enough. Without this, a clip used in many places would be
            // walked again for each of them.
            if (m == Mark::Done) {
                step.below = std::max(step.below, height);
                continue;
            }
            marks[inner->name] = Mark::Open;
            // This can move the items of path, so step must not be used after it.
            path.push_back({inner});
        }
    };
    for (const auto& [name, d] : defs_) {
        for (const auto& c : d->children)
            if (!c.def.empty() && !find(c.def))
                throw ContentError(name + ": child " + c.name + " uses the unknown clip \"" + c.def + "\"");
        // A walk may start in the middle of a nest, as defs_ has its own order; a later walk from
        // further out then adds the stored height.
        if (marks[name] == Mark::Unseen) walk(*d);
        checkFrameScripts(*d);
    }
}

// Call this once the actions are registered, since a script that calls an unknown one throws here.
// checkStructure() alone needs no actions.
void Library::checkComplete() const {
    checkStructure();
    for (const auto& [name, d] : defs_) {
        for (const auto& [frame, cmds] : d->scripts)
            for (const auto& cmd : cmds)
                if (cmd.op == "call" && !actions_.count(cmd.arg))
                    throw ContentError(name + ": frame " + std::to_string(frame) + " calls the unknown action \"" +
                                       cmd.arg + "\"");
    }
}

void Library::runAction(const std::string& name, Clip& clip) const {
    auto it = actions_.find(name);
    if (it == actions_.end()) {
        // Not thrown, so that play goes on; without an onError the call is passed over in silence.
        if (onError) onError("unknown action \"" + name + "\" in a frame script of " + clip.path());
        return;
    }
    // A copy, so that the function lives until it returns even if it changes actions_, its own
    // entry included.
    auto fn = it->second;
    fn(clip);
}

}  // namespace rt
