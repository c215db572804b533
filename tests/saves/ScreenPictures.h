// Pictures of the game screens' buttons for the tests, written by ImageMagick: an 800x600 PSD
// whose every frame (layer) holds one rectangle at the same place, so that frame changes for
// hover and the current tab keep the button's hit area.
#pragma once

#include "tests/support/TestSupport.h"

#include <cstdint>
#include <string>

namespace screens_test {

// "cg/<name>.psd" in the folder with `frames` layers; false when ImageMagick failed.
inline bool LayeredButton(const std::string& folder, const std::string& name, int32_t x, int32_t y,
                          int32_t w, int32_t h, int32_t frames) {
    const std::string rect = "rectangle " + std::to_string(x) + "," + std::to_string(y) + " " +
                             std::to_string(x + w - 1) + "," + std::to_string(y + h - 1);
    std::string command =
        "cd '" + folder + "' && mkdir -p cg && convert -size 800x600 " + "xc:'rgba(1,2,3,0)'";
    for (int32_t f = 0; f < frames; ++f)
        command += " \\( -size 800x600 xc:'rgba(1,2,3,0)' -fill '#" +
                   std::string(f == 0   ? "808080"
                               : f == 1 ? "c0c0c0"
                                        : "ffffff") +
                   "' -draw '" + rect + "' -set page +0+0 \\)";
    command += " -depth 8 -type TrueColorAlpha cg/" + name + ".psd";
    return testing_support::RunCommand(command) == 0;
}

} // namespace screens_test
