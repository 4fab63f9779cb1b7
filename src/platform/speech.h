#pragma once
// Reading a word aloud with the platform's speech synthesis. Fire and forget: a new
// word cuts the one being read; a platform without a voice stays silent.
#include <string>

namespace tob {

class Speech {
public:
    virtual ~Speech() = default;
    virtual void say(const std::string& text) = 0;
};

}  // namespace tob
