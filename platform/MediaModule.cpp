#include "platform/MediaModule.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace platform::media {

namespace {

struct Loaded {
    const Backends* backends = nullptr;
    std::string error;
};

// Beside the running program first: the build puts the program and the module into one
// folder. Then where the build put it, for the test programs in folders of their own.
std::vector<std::string> Places() {
    std::vector<std::string> places;
    char program[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n > 0) {
        const std::string path(program, static_cast<size_t>(n));
        places.push_back(path.substr(0, path.rfind('/') + 1) + ORVEL_MEDIA_MODULE_NAME);
    }
    places.emplace_back(ORVEL_MEDIA_MODULE_PATH);
    return places;
}

Loaded Load() {
    Loaded loaded;
    for (const std::string& place : Places()) {
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (loaded.error.empty())
                loaded.error = dlerror();
            continue;
        }
        // Never closed: the libraries it brought stay for the rest of the run.
        auto entry = reinterpret_cast<const Backends* (*)()>(dlsym(module, "OrvelMediaBackends"));
        loaded.backends = entry ? entry() : nullptr;
        if (loaded.backends)
            return loaded;
        loaded.error = "not a media module: " + place;
    }
    loaded.error = "movies and MIDI are not available (" + loaded.error + ")";
    return loaded;
}

} // namespace

const Backends* LoadBackends(std::string& error) {
    static const Loaded loaded = Load();
    if (!loaded.backends)
        error = loaded.error;
    return loaded.backends;
}

} // namespace platform::media
