#pragma once
// A span of time with its unit in the type.
#include <chrono>

namespace rt {

// A span of time on the loop's clock, which counts milliseconds in doubles: written with
// its unit (250ms, 1.5s), it reaches the clock as the same number of ms as before.
using Duration = std::chrono::duration<double, std::milli>;

}  // namespace rt
