// The cost per frame of scaling the 800 x 600 game picture up to a full screen (1024 x 768,
// 1920 x 1080 and 2560 x 1440 screens: the largest size of the game's shape that fits): our
// fast form against its plain reference, and against pixman scaling the same picture to the
// same size, bilinear and nearest neighbour (pixman is used here only, as a yardstick). The
// program ends with the ratios.
#include "platform/PictureScaler.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 800, kH = 600;

// A scene-like picture: gradients with fine detail, so that no row or column repeats.
const std::vector<uint32_t>& Frame() {
    static const std::vector<uint32_t> frame = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kW) * kH);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                p[static_cast<size_t>(y) * kW + x] = 0xFF000000u |
                                                     static_cast<uint32_t>(x * 255 / kW) << 16 |
                                                     static_cast<uint32_t>(y * 255 / kH) << 8 |
                                                     static_cast<uint32_t>((x ^ y) & 0xFF);
        return p;
    }();
    return frame;
}

// The game area's size on a screen of the benchmark's two arguments.
void Target(const benchmark::State& state, int32_t& w, int32_t& h) {
    const auto sw = static_cast<int32_t>(state.range(0)), sh = static_cast<int32_t>(state.range(1));
    if (int64_t{sw} * kH >= int64_t{sh} * kW) {
        h = sh;
        w = static_cast<int32_t>((int64_t{sh} * kW + kH / 2) / kH);
    } else {
        w = sw;
        h = static_cast<int32_t>((int64_t{sw} * kH + kW / 2) / kW);
    }
}

void Ours(benchmark::State& state, bool reference) {
    int32_t w, h;
    Target(state, w, h);
    platform::PictureScaler scaler;
    scaler.Prepare(kW, kH, w, h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    for (auto _ : state) {
        if (reference)
            scaler.ScaleReference(Frame().data(), out.data());
        else
            scaler.Scale(Frame().data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void OurScale(benchmark::State& state) {
    Ours(state, false);
}

void OurScaleReference(benchmark::State& state) {
    Ours(state, true);
}

void PixmanScale(benchmark::State& state, pixman_filter_t filter) {
    int32_t w, h;
    Target(state, w, h);
    std::vector<uint32_t> in = Frame();
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, in.data(), kW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, out.data(), w * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(kW) / w),
                                pixman_double_to_fixed(static_cast<double>(kH) / h));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
}

void PixmanBilinear(benchmark::State& state) {
    PixmanScale(state, PIXMAN_FILTER_BILINEAR);
}

void PixmanNearest(benchmark::State& state) {
    PixmanScale(state, PIXMAN_FILTER_NEAREST);
}

void Screens(benchmark::internal::Benchmark* b) {
    b->Args({1024, 768})->Args({1920, 1080})->Args({2560, 1440});
}

BENCHMARK(OurScale)->Apply(Screens)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurScaleReference)->Apply(Screens)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanBilinear)->Apply(Screens)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanNearest)->Apply(Screens)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then how our scaling compares with pixman's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the medians only.
        for (const Run& r : runs)
            if (r.iterations > 0 &&
                (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median"))
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, time] : times_) {
            if (name.rfind("OurScale/", 0) != 0)
                continue;
            const std::string screen = name.substr(9);
            for (const char* theirs : {"OurScaleReference/", "PixmanBilinear/", "PixmanNearest/"}) {
                const auto it = times_.find(theirs + screen);
                if (it != times_.end() && it->second > 0)
                    std::printf("%-24s %.2f (ours / %s; below 1 is faster)\n", (name + ":").c_str(),
                                time / it->second, theirs);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
