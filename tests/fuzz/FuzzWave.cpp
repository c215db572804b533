// Random bytes as a WAVE file: parsing, the format suggestion and the whole conversion, then a
// streamed conversion of the same file. Nothing may read outside the file, and a decoded length
// is always whole frames.
#include "sound/CACM.h"
#include "sound/WaveDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_support::QuietDialogs dialogs;
    platform::SetDialogBackend(&dialogs);
    SetVorbisRegistered(true);
    const std::vector<uint8_t> file(data, data + size);
    {
        CACM acm;
        platform::PcmFormat pcm;
        uint32_t produced = 0;
        if (acm.OpenImage(file) && acm.GetFormat(pcm) && acm.ConvertAll(produced)) {
            if (!pcm.IsValid() || produced % pcm.BlockAlign() != 0 ||
                produced != acm.Output().size())
                std::abort();
        }
    }
    CACM stream;
    platform::PcmFormat pcm;
    if (!stream.OpenImage(file) || !stream.GetFormat(pcm) || !stream.ReadData() ||
        !stream.PrepareStream(4096) || !stream.OpenStream())
        return 0;
    uint32_t produced = 0;
    for (int chunk = 0; chunk < 64; ++chunk) {
        if (!stream.DecodeNext(nullptr, 0, produced) || produced == 0)
            break;
        if (produced > 4096)
            std::abort();
    }
    return 0;
}
