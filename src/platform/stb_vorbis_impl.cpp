// The Ogg Vorbis decoder itself (Debian's libstb), compiled once here; the build turns
// its warnings off for this file only, since it is not our code.
#include <stb/stb_vorbis.h>
