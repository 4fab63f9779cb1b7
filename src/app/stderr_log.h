#pragma once
#include <iostream>

#include "platform/lifecycle.h"

namespace tob {

// The development log of the windowed game: standard error, no file.
class StderrLog : public DebugLog {
public:
    void write(const std::string& line) override { std::cerr << "[tobrenna] " << line << '\n'; }
};

}  // namespace tob
