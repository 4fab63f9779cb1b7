#pragma once
// What a clip is made of, as the content describes it: frames, labels, frame
// scripts, drawn graphics and placed children. Definitions are read once from the
// content files and instantiated afresh whenever a clip is created.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace rt {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color&) const = default;
};

enum class GraphicKind { Rect, Ellipse, Polygon, Line, Image };

// Numeric parameters of a graphic that may move from frame to frame: a graphic
// with a "to" block is interpolated linearly over its frame range.
struct GraphicShape {
    Rect box;                   // rect, ellipse (bounding box), image
    std::vector<Point> points;  // polygon, line
    double radius = 0;          // rounded corners of a rect
    double alpha = 1;           // extra opacity of this graphic
    double rotation = 0;        // degrees, about the box centre
    bool operator==(const GraphicShape&) const = default;
};

struct Graphic {
    GraphicKind kind = GraphicKind::Rect;
    int firstFrame = 1;
    int lastFrame = 1 << 30;
    GraphicShape shape;
    std::optional<GraphicShape> to;  // end shape at lastFrame
    std::optional<Color> fill;
    std::optional<Color> stroke;
    double strokeWidth = 0;
    // Image path relative to the content roots. "%03d" in it is replaced by the
    // clip's current frame, which lets one graphic show one picture per frame.
    std::string image;

    bool showsOn(int frame) const { return frame >= firstFrame && frame <= lastFrame; }
    GraphicShape shapeAt(int frame) const;
    bool operator==(const Graphic&) const = default;
};

enum class Align { Left, Center, Right };

struct TextStyle {
    std::string font = "body";  // a font role: "body" or "display"
    double size = 24;
    Color color{40, 40, 40, 255};
    Align align = Align::Left;
    bool wrap = false;
    double width = 200, height = 40;  // the field's box, from (0,0) of the clip
    bool bold = false;
    bool vcenter = true;
    bool operator==(const TextStyle&) const = default;
};

// One step of a frame script written in the content.
struct ScriptCommand {
    std::string op;   // stop, play, gotoAndStop, gotoAndPlay, hide, show, call
    std::string arg;  // frame number or label, child name, or action name
    bool operator==(const ScriptCommand&) const = default;
};

struct ChildSpec {
    std::string name;  // instance name
    std::string def;   // definition name; empty for a plain text field or empty container
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    int firstFrame = 1;  // the child exists while the parent shows these frames
    int lastFrame = 1 << 30;
    std::optional<std::string> text;  // a text field
    std::optional<TextStyle> textStyle;
    std::optional<bool> mouseEnabled;
    std::optional<bool> mouseChildren;
    std::optional<int> startFrame;  // the frame the child starts on (default 1)
    std::optional<bool> stopped;    // start without playing
    bool operator==(const ChildSpec&) const = default;
};

struct ClipDef {
    std::string name;
    std::string source;  // the content file it was read from
    int frames = 1;
    std::map<std::string, int> labels;
    std::map<int, std::vector<ScriptCommand>> scripts;
    std::vector<Graphic> graphics;
    std::vector<ChildSpec> children;
    std::optional<Rect> hitArea;         // explicit tap area, else the drawn bounds
    std::optional<TextStyle> textStyle;  // a definition may itself be a text field
    std::optional<std::string> text;

    bool operator==(const ClipDef&) const = default;

    int frameOf(const std::string& label) const {
        auto it = labels.find(label);
        return it == labels.end() ? 0 : it->second;
    }
};

}  // namespace rt
