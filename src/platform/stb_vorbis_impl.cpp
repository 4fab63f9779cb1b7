// The Ogg Vorbis decoder itself (Debian's libstb), compiled once here under our own
// names; the build turns its warnings off for this file only, since it is not our code.
#include "platform/stb_vorbis_names.h"

#include <stb/stb_vorbis.h>
