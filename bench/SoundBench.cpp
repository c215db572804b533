// The whole-file decode of an effect or voice (Ogg Vorbis inside WAVE), from the file's image
// to a filled sound buffer as a channel loads it, beside libvorbisfile's plain loop over the
// same Ogg data (ov_read into a small buffer, as oggdec does) and oggdec itself run as a
// process. Before the benchmarks, the peak memory of one such load is measured against the
// size of its result. The piece: three minutes of stereo at 44.1 kHz made by sox, encoded by
// oggenc -q 3 (both installed by tools/setup.sh).
#include "bench/RatioReporter.h"
#include "bench/TempFolder.h"
#include "platform/SoundDevice.h"
#include "sound/CACM.h"
#include "sound/WaveDecoder.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
void PutId(std::vector<uint8_t>& v, const char* id) {
    v.insert(v.end(), id, id + 4);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Memory {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

size_t ReadMemory(void* to, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    const size_t n = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(to, m->bytes->data() + m->at, n);
    m->at += n;
    return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const auto base = whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                           : static_cast<ogg_int64_t>(m->bytes->size());
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(m->bytes->size()))
        return -1;
    m->at = static_cast<size_t>(base + offset);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->at);
}

// libvorbisfile's plain loop: the PCM bytes decoded.
size_t PlainLoop(const std::vector<uint8_t>& ogg) {
    Memory memory{&ogg};
    OggVorbis_File file;
    if (ov_open_callbacks(&memory, &file, nullptr, 0,
                          ov_callbacks{ReadMemory, SeekMemory, nullptr, TellMemory}) != 0)
        return 0;
    char buffer[4096];
    size_t total = 0;
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
    }
    ov_clear(&file);
    return total;
}

// The piece, made once in a folder of its own that goes when the program ends.
class Piece {
public:
    static const Piece& Get() {
        static const Piece piece;
        return piece;
    }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    std::string oggPath;
    std::vector<uint8_t> ogg;
    std::vector<uint8_t> wave; // Ogg Vorbis in WAVE, with the fact count of its frames
    size_t pcmBytes = 0;

private:
    Piece() {
        const std::string wav = folder_.Path() + "/piece.wav";
        oggPath = folder_.Path() + "/piece.ogg";
        // Chords that change, over a little noise: something for the encoder to work on.
        const std::string make = "sox -n -r 44100 -c 2 -b 16 " + wav +
                                 " synth 180 pluck C3 pluck E3 pluck G3 pinknoise gain -12"
                                 " tremolo 3 40 2>/dev/null && oggenc -Q -q 3 -o " +
                                 oggPath + " " + wav;
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "sox or oggenc failed (tools/setup.sh installs them)\n");
            std::exit(1);
        }
        ogg = ReadFile(oggPath);
        pcmBytes = PlainLoop(ogg);
        const uint32_t frames = static_cast<uint32_t>(pcmBytes / 4);
        std::vector<uint8_t> fmt;
        Put16(fmt, kWaveFormatVorbisWhole);
        Put16(fmt, 2);
        Put32(fmt, 44100);
        Put32(fmt, 44100 * 4);
        Put16(fmt, 4);
        Put16(fmt, 16);
        Put16(fmt, 0);
        std::vector<uint8_t> body;
        PutId(body, "WAVE");
        PutId(body, "fmt ");
        Put32(body, static_cast<uint32_t>(fmt.size()));
        body.insert(body.end(), fmt.begin(), fmt.end());
        PutId(body, "fact");
        Put32(body, 4);
        Put32(body, frames);
        PutId(body, "data");
        Put32(body, static_cast<uint32_t>(ogg.size()));
        body.insert(body.end(), ogg.begin(), ogg.end());
        if (ogg.size() % 2)
            body.push_back(0);
        PutId(wave, "RIFF");
        Put32(wave, static_cast<uint32_t>(body.size()));
        wave.insert(wave.end(), body.begin(), body.end());
    }

    TempFolder folder_;
};

// What a channel does with an effect or voice: the file image decoded whole into a new sound
// buffer of the produced size. The size of the buffer; 0 on failure.
size_t LoadWhole(std::vector<uint8_t> image, platform::SoundDevice& device) {
    SetVorbisRegistered(true);
    CACM decoder;
    platform::PcmFormat format;
    uint32_t produced = 0;
    if (!decoder.OpenImage(std::move(image)) || !decoder.GetFormat(format) ||
        !decoder.ConvertAll(produced) || produced == 0)
        return 0;
    platform::PcmBytes pcm;
    decoder.CopyOut(pcm, produced);
    std::unique_ptr<platform::SoundBuffer> buffer;
    if (device.CreateBuffer(format, std::move(pcm), buffer) != 0)
        return 0;
    return buffer->Size();
}

std::unique_ptr<platform::SoundDevice> Device() {
    static platform::FakeSoundSystem system;
    std::unique_ptr<platform::SoundDevice> device;
    system.Open("", device);
    return device;
}

void BM_DecodeWholeVorbis(benchmark::State& state) {
    const Piece& piece = Piece::Get();
    const auto device = Device();
    for (auto _ : state) {
        if (LoadWhole(piece.wave, *device) != piece.pcmBytes)
            state.SkipWithError("decoded size differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece.pcmBytes));
}
BENCHMARK(BM_DecodeWholeVorbis)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", FastestOf);

void BM_VorbisfileLoop(benchmark::State& state) {
    const Piece& piece = Piece::Get();
    for (auto _ : state) {
        if (PlainLoop(piece.ogg) != piece.pcmBytes)
            state.SkipWithError("decoded size differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece.pcmBytes));
}
BENCHMARK(BM_VorbisfileLoop)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", FastestOf);

void BM_OggdecProcess(benchmark::State& state) {
    const Piece& piece = Piece::Get();
    const std::string path = piece.oggPath;
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("oggdec"),     const_cast<char*>("-Q"),
                        const_cast<char*>("-o"),         const_cast<char*>("/dev/null"),
                        const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "oggdec", nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0)
            state.SkipWithError("oggdec failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * piece.pcmBytes));
}
BENCHMARK(BM_OggdecProcess)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", FastestOf);

long StatusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0)
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    }
    return -1;
}

// The most memory one load holds at a time beyond what the process held before, as the
// system counts resident pages: in a child process of its own, whose high-water mark is reset
// first and whose large blocks come from their own mappings and go back when freed (which the
// benchmarks do not want: it slows the library's own allocations).
void ReportPeakMemory() {
    const Piece& piece = Piece::Get();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        const auto device = Device();
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKib("VmRSS:");
        // The file image is part of the load.
        const size_t size = LoadWhole(piece.wave, *device);
        const long peak = StatusKib("VmHWM:");
        const double result = static_cast<double>(size) / (1 << 20);
        const double held = static_cast<double>(peak - before) / 1024;
        std::printf("whole decode, peak memory:         %.1f MiB beyond the start for a %.1f MiB "
                    "result (%.3f x; the file is %.1f MiB)\n",
                    held, result, held / result,
                    static_cast<double>(piece.wave.size()) / (1 << 20));
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
}

} // namespace

int main(int argc, char** argv) {
    WithDefaultRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    ReportPeakMemory();
    RatioReporter reporter({
        {"BM_DecodeWholeVorbis", "BM_VorbisfileLoop", "whole decode, to vorbisfile"},
        {"BM_DecodeWholeVorbis", "BM_OggdecProcess", "whole decode, to oggdec"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
