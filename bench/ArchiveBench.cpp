// Opening an archive of 10,000 entries and looking names up in it, and LZSS decoding of
// pictures, each beside a yardstick in the same run: reading the directory alone, a scan of
// the directory in order comparing names byte by byte, and the plain ring decoder. The ratios
// are printed at the end.
#include "bench/RatioReporter.h"
#include "bench/TempFolder.h"
#include "data/CArcFile.h"
#include "data/CFile.h"
#include "platform/GameFolder.h"
#include "tools/Packing.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// --- LZSS

// A 24-bit picture of 640 x 480: a smooth gradient, as skies and walls are.
std::vector<uint8_t> GradientPicture() {
    std::vector<uint8_t> out;
    out.reserve(640 * 480 * 3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            out.push_back(static_cast<uint8_t>(x * 255 / 639));
            out.push_back(static_cast<uint8_t>(y * 255 / 479));
            out.push_back(static_cast<uint8_t>((x + y) * 255 / 1118));
        }
    }
    return out;
}

// The same gradient with grain on every channel, as photographs and painted scenes are: few
// matches, mostly literals.
std::vector<uint8_t> NoisyPicture() {
    std::vector<uint8_t> out = GradientPicture();
    std::mt19937 gen(7);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(b + gen() % 25 - 12);
    return out;
}

// A title button as the layers of a picture file hold it: 800 x 600, four planes of one byte a
// pixel, clear but for the button's own area near the right edge.
std::vector<uint8_t> ButtonPicture() {
    std::vector<uint8_t> out;
    out.reserve(800 * 600 * 4);
    for (int plane = 0; plane < 4; ++plane) {
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const bool button = x >= 540 && x < 760 && y >= 300 && y < 350;
                out.push_back(static_cast<uint8_t>(!button ? 0 : plane == 3 ? 255 : x + y * plane));
            }
        }
    }
    return out;
}

using Decoder = size_t (*)(uint8_t*, size_t, const uint8_t*, size_t);

void Decode(benchmark::State& state, const std::vector<uint8_t>& input, Decoder decode) {
    const std::vector<uint8_t> stream = pack::EncodeLzss(input.data(), input.size());
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode(out.data(), out.size(), stream.data(), stream.size()));
        benchmark::ClobberMemory();
    }
    if (out != input)
        state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["packed"] =
        static_cast<double>(stream.size()) / static_cast<double>(input.size());
}

const std::vector<uint8_t>& Gradient() {
    static const std::vector<uint8_t> picture = GradientPicture();
    return picture;
}

const std::vector<uint8_t>& Noisy() {
    static const std::vector<uint8_t> picture = NoisyPicture();
    return picture;
}

const std::vector<uint8_t>& Button() {
    static const std::vector<uint8_t> picture = ButtonPicture();
    return picture;
}

void BM_DecodeLzssGradient(benchmark::State& state) {
    Decode(state, Gradient(), DecodeLzss);
}
void BM_RingLzssGradient(benchmark::State& state) {
    Decode(state, Gradient(), pack::DecodeLzssRing);
}
void BM_DecodeLzssNoisy(benchmark::State& state) {
    Decode(state, Noisy(), DecodeLzss);
}
void BM_RingLzssNoisy(benchmark::State& state) {
    Decode(state, Noisy(), pack::DecodeLzssRing);
}
void BM_DecodeLzssButton(benchmark::State& state) {
    Decode(state, Button(), DecodeLzss);
}
void BM_RingLzssButton(benchmark::State& state) {
    Decode(state, Button(), pack::DecodeLzssRing);
}
BENCHMARK(BM_DecodeLzssGradient)->ComputeStatistics("min", FastestOf);
BENCHMARK(BM_RingLzssGradient)->ComputeStatistics("min", FastestOf);
BENCHMARK(BM_DecodeLzssNoisy)->ComputeStatistics("min", FastestOf);
BENCHMARK(BM_RingLzssNoisy)->ComputeStatistics("min", FastestOf);
BENCHMARK(BM_DecodeLzssButton)->ComputeStatistics("min", FastestOf);
BENCHMARK(BM_RingLzssButton)->ComputeStatistics("min", FastestOf);

void BM_EncodeLzssPicture(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pack::EncodeLzss(Noisy().data(), Noisy().size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Noisy().size()));
}
BENCHMARK(BM_EncodeLzssPicture)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", FastestOf);

// --- Archives

constexpr int kEntries = 10000;

std::string EntryName(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "ev%05d_a.bmp", i);
    return name;
}

// A game folder of its own with a picture archive of 10,000 small entries, made at the first
// use and removed when the program ends.
class BigArchive {
public:
    static const char* Path() {
        static const BigArchive archive;
        return "cg.dat";
    }

private:
    BigArchive() {
        platform::SetGameFolder(folder_.Path());
        std::vector<pack::ArchiveItem> items;
        for (int i = 0; i < kEntries; ++i)
            items.push_back({EntryName(i), {'B', 'M', static_cast<uint8_t>(i)}});
        std::vector<uint8_t> bytes;
        pack::BuildArchive(items, true, bytes);
        FILE* f = std::fopen((folder_.Path() + "/cg.dat").c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
            std::perror("cg.dat");
            std::exit(1);
        }
        std::fclose(f);
    }

    TempFolder folder_;
};

void BM_ArchiveOpen(benchmark::State& state) {
    const char* path = BigArchive::Path();
    for (auto _ : state) {
        CArcFile arc;
        if (!arc.Open(path, true))
            state.SkipWithError("archive did not open");
    }
}
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", FastestOf);

// The floor under any open: the file opened, its header and directory read, nothing more.
void BM_ReadDirectory(benchmark::State& state) {
    const char* path = BigArchive::Path();
    std::vector<uint8_t> directory(static_cast<size_t>(kEntries) * 32);
    for (auto _ : state) {
        CFile file;
        uint8_t header[16];
        if (!file.Open(path, CFile::ACCESS_READ) || file.Read(header, 16) != 16 ||
            file.Read(directory.data(), kEntries * 32) != kEntries * 32)
            state.SkipWithError("directory not read");
        benchmark::DoNotOptimize(directory.data());
    }
}
BENCHMARK(BM_ReadDirectory)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", FastestOf);

std::vector<std::string> RandomNames() {
    std::mt19937 gen(1);
    std::vector<std::string> names;
    for (int k = 0; k < 1024; ++k) {
        std::string name = "cg\\" + EntryName(static_cast<int>(gen() % kEntries));
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    return names;
}

const std::vector<std::string>& NamesOf(int which) {
    static const std::vector<std::string> lists[] = {
        RandomNames(), {"cg\\" + EntryName(kEntries - 1)}, {"cg\\missing.bmp"}};
    return lists[which];
}

// The names of the directory in order, compared byte by byte with ASCII letters folded: the
// lookup without an index.
int32_t ScanFor(const CArcFile& arc, const std::string& path) {
    const char* name = path.c_str() + path.rfind('\\') + 1;
    const auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    for (int32_t i = 0; i < arc.GetCount(); ++i) {
        const char* a = arc.GetName(i);
        const char* b = name;
        while (fold(static_cast<unsigned char>(*a)) == fold(static_cast<unsigned char>(*b)) && *a)
            ++a, ++b;
        if (*a == 0 && *b == 0)
            return i;
    }
    return -1;
}

void Lookup(benchmark::State& state, bool scan) {
    const std::vector<std::string>& names = NamesOf(static_cast<int>(state.range(0)));
    const bool expected = state.range(0) != 2;
    CArcFile arc;
    if (!arc.Open(BigArchive::Path(), true)) {
        state.SkipWithError("archive did not open");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        const bool found = scan ? ScanFor(arc, names[i]) >= 0 : arc.Find(names[i].c_str());
        if (found != expected)
            state.SkipWithError("unexpected lookup result");
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ArchiveFind(benchmark::State& state) {
    Lookup(state, false);
}
void BM_ScanFind(benchmark::State& state) {
    Lookup(state, true);
}
// 0: random names in upper case, 1: the last entry, 2: a name that is not there.
BENCHMARK(BM_ArchiveFind)
    ->ArgName("names")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ComputeStatistics("min", FastestOf);
BENCHMARK(BM_ScanFind)
    ->ArgName("names")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ComputeStatistics("min", FastestOf);

} // namespace

int main(int argc, char** argv) {
    WithDefaultRepetitions(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({
        {"BM_DecodeLzssGradient", "BM_RingLzssGradient", "LZSS, gradient picture"},
        {"BM_DecodeLzssNoisy", "BM_RingLzssNoisy", "LZSS, noisy picture"},
        {"BM_DecodeLzssButton", "BM_RingLzssButton", "LZSS, title button"},
        {"BM_ArchiveOpen", "BM_ReadDirectory", "open, 10,000 entries"},
        {"BM_ArchiveFind/names:0", "BM_ScanFind/names:0", "find, random names"},
        {"BM_ArchiveFind/names:1", "BM_ScanFind/names:1", "find, the last entry"},
        {"BM_ArchiveFind/names:2", "BM_ScanFind/names:2", "find, a missing name"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
