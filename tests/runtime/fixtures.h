#pragma once
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/library.h"

// A small library built from text, as the content files are.
inline rt::Library libraryOf(const std::string& json) {
    rt::Library lib;
    lib.loadText(json, "fixture");
    return lib;
}

// Records the order handlers run in.
struct Trace {
    std::vector<std::string> calls;
    auto handler(const std::string& name) {
        return [this, name](rt::Event&) { calls.push_back(name); };
    }
};
