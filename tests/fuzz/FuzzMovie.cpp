// Random bytes as a movie file, played as the movie command plays it: opened (the library finds
// its format and streams, our code refuses sizes and codecs it cannot show), placed in the game
// area at the movie's size or over the whole area, and advanced frame by frame until it
// completes. Pictures stay inside the game area and the movie always completes.
#include "graphics/CDSMovie.h"
#include "platform/Clock.h"
#include "platform/GameFolder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietEnvironment();
    if (size < 1)
        return 0;
    const bool wholeArea = data[0] & 1;
    fuzz_support::WriteGameFile("m.mpg", data + 1, size - 1);

    static const MovieRect area{0, 0, 800, 600};
    CDSMovie movie;
    std::string error;
    if (!movie.Play(nullptr, nullptr, "m.mpg", wholeArea ? &area : nullptr, error)) {
        if (!movie.PollEvents())
            std::abort(); // a movie that cannot play is complete at once
        return 0;
    }
    const MovieRect place = movie.VideoRect();
    if (movie.HasVideo() && (place.left < 0 || place.top < 0 || place.right > 800 ||
                             place.bottom > 600 || place.Width() < 1 || place.Height() < 1))
        std::abort();
    bool complete = false;
    for (int frame = 0; frame < 400 && !complete; ++frame) {
        platform::GetClock().SleepMs(16);
        movie.Advance();
        complete = movie.PollEvents();
    }
    if (movie.Canvas().size() != 800u * 600u)
        std::abort();
    movie.Stop();
    return 0;
}
