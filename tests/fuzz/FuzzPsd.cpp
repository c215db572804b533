// Random bytes as a PSD for the reader and the picture loader: every section, record and
// channel length comes from the input. Nothing may read outside the file image or write
// outside the frames.
#include "graphics/CDIBitmap.h"
#include "graphics/CPSD.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietDialogs dialogs;
    platform::SetDialogBackend(&dialogs);
    const std::vector<uint8_t> file(data, data + size);
    // The reader alone first: it allocates no pixels, so large canvases are checked here and
    // only small ones are decoded into a picture.
    CPSD psd;
    if (!psd.LoadFromMemory(file, "fuzz.psd"))
        return 0;
    const int64_t pixels = int64_t{psd.GetWidth()} * psd.GetHeight();
    if (psd.GetFrameCount() < 1 || psd.GetFrameCount() > CPSD::kMaxLayers || pixels <= 0)
        std::abort();
    if (pixels * psd.GetFrameCount() > (1 << 20))
        return 0;
    CDIBitmap bmp;
    if (bmp.LoadPsdFromMemory(file, "fuzz.psd")) {
        if (bmp.GetFrameCount() != psd.GetFrameCount() || bmp.GetWidth() != psd.GetWidth())
            std::abort();
        for (int32_t f = 0; f < bmp.GetFrameCount(); ++f) {
            const int32_t l = bmp.GetTrimLeft(f), t = bmp.GetTrimTop(f);
            if (l < 0 || t < 0 || l + bmp.GetTrimWidth(f) > bmp.GetWidth() ||
                t + bmp.GetTrimHeight(f) > bmp.GetHeight())
                std::abort();
        }
    } else if (bmp.IsValid()) {
        std::abort();
    }
    return 0;
}
