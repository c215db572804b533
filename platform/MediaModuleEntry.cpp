// The media module's entry: the makers of its movie decoder and synthesiser.
#include "platform/MediaModule.h"

extern "C" const platform::media::Backends* OrvelMediaBackends() {
    static const platform::media::Backends backends{platform::media::NewFfmpegMovie,
                                                    platform::media::NewFluidMidi};
    return &backends;
}
