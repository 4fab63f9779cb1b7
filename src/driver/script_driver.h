#pragma once
// The scripted driver: runs the game headless on the virtual clock, one command a
// line, and prints what happens as one JSON object a line.
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/headless_world.h"

namespace tob {

class ScriptDriver {
public:
    // render: draws a screenshot of the stage to a PNG file; empty when rendering is off.
    using Renderer = std::function<bool(rt::Stage&, const std::string& file, std::string* error)>;
    ScriptDriver(HeadlessWorld& world, std::ostream& out, Renderer render = {});

    // Runs every line until the end of the input or until the app ends, then writes what is
    // still unsaved, as the exit does. Returns 0.
    int run(std::istream& in);
    // Asked before each line: true stops the run there, as the end of the input would.
    std::function<bool()> stopWhen;
    // Runs one line; returns false once the app has ended.
    bool runLine(const std::string& line);
    // The longest advance of one line: a day of virtual time.
    static constexpr rt::Duration kLongestAdvance = std::chrono::hours(24);

    // What follows a command's name on its line.
    class Args {
    public:
        explicit Args(const std::string& text) : in_(text) {}
        // The next word; empty when none is left.
        std::string word();
        // All that is left, without the blanks around it.
        std::string rest();
        // True when exactly one word is left; it goes to out.
        bool one(std::string& out);
        // True when nothing is left.
        bool none() { return rest().empty(); }

    private:
        std::istringstream in_;
    };
    // A command gets its own name (several names may share one) and the rest of its line.
    using Command = void (ScriptDriver::*)(const std::string& name, Args& args);
    // Every command by name.
    static const std::map<std::string, Command>& commands();

private:
    void print(const std::string& type, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    void error(const std::string& message);
    bool ended();

    // ---- The commands ----
    void tap(const std::string& name, Args& args);
    void hover(const std::string& name, Args& args);
    void pointerAt(const std::string& name, Args& args);
    void leave(const std::string& name, Args& args);
    void key(const std::string& name, Args& args);
    void advance(const std::string& name, Args& args);
    void lifecycle(const std::string& name, Args& args);
    void ad(const std::string& name, Args& args);
    void signin(const std::string& name, Args& args);
    void get(const std::string& name, Args& args);
    void clip(const std::string& name, Args& args);
    void bounds(const std::string& name, Args& args);
    void store(const std::string& name, Args& args);
    void screenshot(const std::string& name, Args& args);

    HeadlessWorld& world_;
    std::ostream& out_;
    Renderer render_;
    bool exitPrinted_ = false;
};

}  // namespace tob
