// Random bytes as a picture file for the BMP reader: unpacking, then decoding. Nothing may read
// outside the data or write outside the picture, and a load either fails or gives one whole
// frame.
#include "data/CArcFile.h"
#include "graphics/CDIBitmap.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

class QuietDialogs : public platform::DialogBackend {
public:
    platform::BoxResult ShowMessageBox(const platform::MessageBoxRequest&) override {
        return platform::BoxResult::Ok;
    }
    void ShowScriptError(const std::string&, const std::vector<std::string>&) override {}
};

int32_t Le32(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<int32_t>(v[at] | v[at + 1] << 8 | v[at + 2] << 16 |
                                static_cast<uint32_t>(v[at + 3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietDialogs dialogs;
    platform::SetDialogBackend(&dialogs);
    std::vector<uint8_t> file(data, data + size);
    if (!UnpackIfPacked(file, "BM"))
        return 0;
    // Large pictures are valid but slow to fill; the size checks themselves stay in reach
    // because only sizes the loader accepts are skipped.
    if (file.size() >= 26) {
        const int64_t pixels = int64_t{Le32(file, 18)} * Le32(file, 22);
        if (pixels > (1 << 20) && pixels <= CDIBitmap::kMaxFramePixels && Le32(file, 18) > 0)
            return 0;
    }
    CDIBitmap bmp;
    if (bmp.LoadBmpFromMemory(file, "fuzz.bmp")) {
        if (bmp.GetFrameCount() != 1 || !bmp.GetBits(0) || bmp.GetBits(1))
            std::abort();
        bmp.ComputeTrimRects();
    } else if (bmp.IsValid()) {
        std::abort(); // a failed load leaves the picture empty
    }
    return 0;
}
