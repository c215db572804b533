// LZSS decoding throughput and name lookup in a large archive directory.
#include "data/CArcFile.h"
#include "platform/GameFolder.h"
#include "tools/Packing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// A 24-bit picture of 640 x 480 with flat areas, gradients and some noise, as event pictures
// tend to be.
std::vector<uint8_t> PictureLike() {
    std::mt19937 gen(42);
    std::vector<uint8_t> out;
    out.reserve(640 * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool flat = (x / 80 + y / 60) % 3 == 0;
            const int noise = flat ? 0 : static_cast<int>(gen() % 4);
            out.push_back(static_cast<uint8_t>(flat ? 200 : (x + noise) & 0xFF));
            out.push_back(static_cast<uint8_t>(flat ? 180 : (y + noise) & 0xFF));
            out.push_back(static_cast<uint8_t>(flat ? 40 : ((x ^ y) + noise) & 0xFF));
        }
    return out;
}

std::vector<uint8_t> Noise(size_t n) {
    std::mt19937 gen(7);
    std::vector<uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(gen());
    return out;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& input) {
    const std::vector<uint8_t> stream = pack::EncodeLzss(input.data(), input.size());
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeLzss(out.data(), out.size(), stream.data(), stream.size()));
        benchmark::ClobberMemory();
    }
    if (out != input)
        state.SkipWithError("decoded bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] =
        static_cast<double>(stream.size()) / static_cast<double>(input.size());
}

void BM_DecodeLzssPicture(benchmark::State& state) {
    static const std::vector<uint8_t> input = PictureLike();
    Decode(state, input);
}
BENCHMARK(BM_DecodeLzssPicture);

void BM_DecodeLzssNoise(benchmark::State& state) {
    static const std::vector<uint8_t> input = Noise(1 << 20);
    Decode(state, input);
}
BENCHMARK(BM_DecodeLzssNoise);

void BM_EncodeLzssPicture(benchmark::State& state) {
    static const std::vector<uint8_t> input = PictureLike();
    for (auto _ : state)
        benchmark::DoNotOptimize(pack::EncodeLzss(input.data(), input.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_EncodeLzssPicture)->Unit(benchmark::kMillisecond);

constexpr int kEntries = 10000;

// An archive of 10,000 small entries in a temporary game folder, made once.
const char* BigArchive() {
    static const bool made = [] {
        char templ[] = "/tmp/orvel-bench-XXXXXX";
        const std::string folder = mkdtemp(templ);
        platform::SetGameFolder(folder);
        std::vector<pack::ArchiveItem> items;
        for (int i = 0; i < kEntries; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "ev%05d_a.bmp", i);
            items.push_back({name, {'B', 'M', static_cast<uint8_t>(i)}});
        }
        std::vector<uint8_t> bytes;
        pack::BuildArchive(items, true, bytes);
        FILE* f = std::fopen((folder + "/cg.dat").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return true;
    }();
    (void)made;
    return "cg.dat";
}

void BM_ArchiveOpen(benchmark::State& state) {
    const char* path = BigArchive();
    for (auto _ : state) {
        CArcFile arc;
        benchmark::DoNotOptimize(arc.Open(path, true));
    }
}
BENCHMARK(BM_ArchiveOpen)->Unit(benchmark::kMicrosecond);

void Lookup(benchmark::State& state, const std::vector<std::string>& names, bool expected) {
    CArcFile arc;
    if (!arc.Open(BigArchive(), true)) {
        state.SkipWithError("archive did not open");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        if (arc.Find(names[i].c_str()) != expected)
            state.SkipWithError("unexpected lookup result");
        i = (i + 1) % names.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ArchiveFindRandom(benchmark::State& state) {
    std::mt19937 gen(1);
    std::vector<std::string> names;
    for (int k = 0; k < 1024; ++k) {
        char name[40];
        std::snprintf(name, sizeof name, "cg\\EV%05u_A.BMP",
                      static_cast<unsigned>(gen() % kEntries));
        names.push_back(name);
    }
    Lookup(state, names, true);
}
BENCHMARK(BM_ArchiveFindRandom);

void BM_ArchiveFindLast(benchmark::State& state) {
    Lookup(state, {"cg\\ev09999_a.bmp"}, true);
}
BENCHMARK(BM_ArchiveFindLast);

void BM_ArchiveFindMissing(benchmark::State& state) {
    Lookup(state, {"cg\\missing.bmp"}, false);
}
BENCHMARK(BM_ArchiveFindMissing);

} // namespace

BENCHMARK_MAIN();
