#pragma once
// The scripted driver: runs the game headless on the virtual clock, one command a
// line, and prints what happens as one JSON object a line.
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/headless_world.h"

namespace tob {

class ScriptDriver {
public:
    // render: draws a screenshot of the stage to a PNG file; empty when rendering is off.
    using Renderer = std::function<bool(rt::Stage&, const std::string& file, std::string* error)>;
    ScriptDriver(HeadlessWorld& world, std::ostream& out, Renderer render = {});

    // Runs every line until the end of the input or until the app ends. Returns 0.
    int run(std::istream& in);
    // Runs one line; returns false once the app has ended.
    bool runLine(const std::string& line);

private:
    void print(const std::string& type, nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    void error(const std::string& message);
    rt::ClipPtr resolve(const std::string& path, std::string* why) const;
    void tap(const std::string& path);
    void pointerAt(const std::string& cmd, std::istream& args);
    void describeClip(const std::string& path);
    void printStore();
    bool ended();

    HeadlessWorld& world_;
    std::ostream& out_;
    Renderer render_;
    bool exitPrinted_ = false;
};

}  // namespace tob
