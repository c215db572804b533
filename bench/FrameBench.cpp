// The cost of composing one frame of the stage into the 800 x 600 back buffer, beside two
// yardsticks doing the same layer work in the same run:
//   - pixman's OVER compositing (pixman is used here only, as a yardstick). Opaque pictures go
//     to it as x8r8g8b8, which is how pixman is fastest with them; the others premultiplied.
//     Debian's pixman has SSE2 and SSSE3 paths only, so it is compared with our SSE2 and SSSE3
//     forms.
//   - the copy bound: clearing the buffer and copying every layer's on-screen rectangle with
//     memcpy, the least any composition of these layers can cost. Our AVX2 forms are compared
//     with it.
//
// The frame: an opaque background, three characters with alpha, a semi-transparent message
// window and a full-screen screen fading in over all of it; the zoomed frame: the background at
// 1.5x about its centre with one character at 1.25x. Our side is the real display: the objects
// sit in ScreenObjects and CDIB::Present composes them.
//
// The program ends with the ratios, from the medians when repetitions are asked for. On a shared
// machine run it as
//   bench_frame --benchmark_filter=Frame --benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "graphics/KernelsRef.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 800, kH = 600;

// --- The pictures, generated once.

// A standing figure: an opaque ellipse with a soft edge a few pixels wide, clear around it.
uint32_t CharacterPixel(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t tint) {
    const double dx = (x - w / 2.0) / (w * 0.38), dy = (y - h * 0.56) / (h * 0.5);
    const double d = std::sqrt(dx * dx + dy * dy);
    const double edge = (1.0 - d) * 90.0; // about three pixels of ramp
    const double a = edge <= 0 ? 0 : (edge >= 1 ? 255 : edge * 255);
    const uint32_t shade = static_cast<uint32_t>((x * 7 + y * 3) & 0x3F);
    return static_cast<uint32_t>(a) << 24 | ((tint + shade * 0x010101u) & 0x00FFFFFFu);
}

// A window plate: opaque with rounded, anti-aliased corners.
uint32_t WindowPixel(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t r = 16;
    const int32_t cx = x < r ? r : (x >= w - r ? w - r - 1 : x);
    const int32_t cy = y < r ? r : (y >= h - r ? h - r - 1 : y);
    const double d = std::hypot(x - cx, y - cy) - (r - 1);
    const double a = d <= 0 ? 255 : (d >= 1 ? 0 : (1 - d) * 255);
    return static_cast<uint32_t>(a) << 24 | 0x102040u | static_cast<uint32_t>(y & 0x1F);
}

uint32_t BackgroundPixel(int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 255 / kW) << 16 |
           static_cast<uint32_t>(y * 255 / kH) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
}

uint32_t ScreenPixel(int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>((x + y) & 0xFF) << 16 | 0x8000u |
           static_cast<uint32_t>(y * 255 / kH);
}

struct Layer {
    int32_t object; // its number on the stage, which is its drawing order
    int32_t x, y, w, h;
    int32_t opacity; // 255: by the picture's own alpha only
    float scale;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, not premultiplied

    bool Opaque() const {
        return std::all_of(pixels.begin(), pixels.end(),
                           [](uint32_t p) { return (p >> 24) == 0xFF; });
    }
};

template <typename F> std::vector<uint32_t> Paint(int32_t w, int32_t h, F f) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            p[static_cast<size_t>(y) * w + x] = f(x, y);
        }
    }
    return p;
}

std::vector<Layer> FrameLayers() {
    std::vector<Layer> layers;
    layers.push_back({0, 0, 0, kW, kH, 255, 1.0f, Paint(kW, kH, BackgroundPixel)});
    const uint32_t tints[] = {0x806040, 0x405080, 0x608040};
    const int32_t characters[] = {10, 12, 14};
    for (int i = 0; i < 3; ++i) {
        layers.push_back({characters[i], -20 + 210 * i, 0, 400, 600, 255, 1.0f,
                          Paint(400, 600, [&](int32_t x, int32_t y) {
                              return CharacterPixel(x, y, 400, 600, tints[i]);
                          })});
    }
    layers.push_back({31, 20, 410, 760, 180, 192, 1.0f, Paint(760, 180, [](int32_t x, int32_t y) {
                          return WindowPixel(x, y, 760, 180);
                      })});
    // A game screen's background fading in over the scene and its window.
    layers.push_back({130, 0, 0, kW, kH, 128, 1.0f, Paint(kW, kH, ScreenPixel)});
    return layers;
}

std::vector<Layer> ZoomedLayers() {
    std::vector<Layer> layers = FrameLayers();
    layers.resize(3); // background and two characters
    layers[0].scale = 1.5f;
    layers[1].scale = 1.25f;
    return layers;
}

// Where a layer lands on the screen, scaled about its centre as the stage zooms, and clipped.
struct Placement {
    int32_t x, y, w, h;     // the whole output rectangle
    int32_t x0, y0, x1, y1; // its part on the screen
    bool Shows() const { return x1 > x0 && y1 > y0; }
};

Placement Place(const Layer& l) {
    Placement p{};
    p.w = static_cast<int32_t>(static_cast<float>(l.w) * l.scale);
    p.h = static_cast<int32_t>(static_cast<float>(l.h) * l.scale);
    p.x = l.x + (l.w / 2 - p.w / 2);
    p.y = l.y + (l.h / 2 - p.h / 2);
    p.x0 = std::max(p.x, 0);
    p.y0 = std::max(p.y, 0);
    p.x1 = std::min(p.x + p.w, kW);
    p.y1 = std::min(p.y + p.h, kH);
    return p;
}

// --- Our side: screen objects composed by the display.

struct OurScene {
    CDIB display;

    explicit OurScene(const std::vector<Layer>& layers) {
        CreateScreenObjects();
        display.Create(nullptr);
        for (const Layer& l : layers) {
            CDIBSprite* o = ScreenObjects[static_cast<size_t>(l.object)];
            o->CreateBox(l.w, l.h, 1, 0);
            std::memcpy(o->GetPicture()->GetBits(0), l.pixels.data(), l.pixels.size() * 4);
            o->SetHasAlpha(1); // loaded pictures are always blended
            o->SetPosition(l.x, l.y);
            o->SetOpacity(l.opacity);
            o->SetScale(l.scale, l.scale);
        }
    }
    ~OurScene() {
        display.Release();
        DeleteScreenObjects();
    }
    OurScene(const OurScene&) = delete;
    OurScene& operator=(const OurScene&) = delete;

    void Frame() { display.Present(true, false, true); }
    const uint32_t* Pixels() const { return display.GetBackBuffer()->GetBits(0); }
};

// --- pixman's side: the same pictures, OVER with a solid mask for opacity.

struct PixmanScene {
    std::vector<uint32_t> backPixels = std::vector<uint32_t>(kW * kH);
    pixman_image_t* back = nullptr;
    struct Item {
        std::vector<uint32_t> pixels;
        pixman_image_t* image = nullptr;
        pixman_image_t* mask = nullptr;
        Placement at;
    };
    std::vector<Item> items;

    explicit PixmanScene(const std::vector<Layer>& layers) {
        back = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, backPixels.data(), kW * 4);
        items.reserve(layers.size());
        for (const Layer& l : layers) {
            Item it{l.pixels, nullptr, nullptr, Place(l)};
            for (uint32_t& p : it.pixels) {
                const uint32_t a = p >> 24;
                const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                p = a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 |
                    pre(p & 0xFF);
            }
            items.push_back(std::move(it));
            Item& in = items.back();
            const pixman_format_code_t format = l.Opaque() ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8;
            in.image = pixman_image_create_bits(format, l.w, l.h, in.pixels.data(), l.w * 4);
            if (l.opacity < 255) {
                const pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(l.opacity * 257)};
                in.mask = pixman_image_create_solid_fill(&c);
            }
            if (l.scale != 1.0f) {
                pixman_transform_t t;
                pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / l.scale),
                                            pixman_double_to_fixed(1.0 / l.scale));
                pixman_image_set_transform(in.image, &t);
                pixman_image_set_filter(in.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
            }
        }
    }
    ~PixmanScene() {
        for (Item& it : items) {
            pixman_image_unref(it.image);
            if (it.mask) {
                pixman_image_unref(it.mask);
            }
        }
        pixman_image_unref(back);
    }
    PixmanScene(const PixmanScene&) = delete;
    PixmanScene& operator=(const PixmanScene&) = delete;

    void Frame() {
        std::memset(backPixels.data(), 0, kW * kH * 4);
        for (const Item& it : items) {
            const Placement& p = it.at;
            if (p.Shows()) {
                pixman_image_composite32(PIXMAN_OP_OVER, it.image, it.mask, back, p.x0 - p.x,
                                         p.y0 - p.y, 0, 0, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
            }
        }
    }
    const uint32_t* Pixels() const { return backPixels.data(); }
};

// --- The copy bound: the clear and a memcpy of every on-screen rectangle.

struct CopyScene {
    std::vector<uint32_t> backPixels = std::vector<uint32_t>(kW * kH);
    struct Item {
        std::vector<uint32_t> pixels; // the output rectangle, already scaled
        Placement at;
    };
    std::vector<Item> items;

    explicit CopyScene(const std::vector<Layer>& layers) {
        for (const Layer& l : layers) {
            Item it{{}, Place(l)};
            it.pixels = Paint(it.at.w, it.at.h, [&](int32_t x, int32_t y) {
                const auto sx =
                    std::min(static_cast<int32_t>(static_cast<float>(x) / l.scale), l.w - 1);
                const auto sy =
                    std::min(static_cast<int32_t>(static_cast<float>(y) / l.scale), l.h - 1);
                return l.pixels[static_cast<size_t>(sy) * l.w + sx];
            });
            items.push_back(std::move(it));
        }
    }
    void Frame() {
        std::memset(backPixels.data(), 0, kW * kH * 4);
        for (const Item& it : items) {
            const Placement& p = it.at;
            if (!p.Shows()) {
                continue;
            }
            const size_t bytes = static_cast<size_t>(p.x1 - p.x0) * 4;
            for (int32_t y = p.y0; y < p.y1; ++y) {
                std::memcpy(&backPixels[static_cast<size_t>(y) * kW + p.x0],
                            &it.pixels[static_cast<size_t>(y - p.y) * p.w + (p.x0 - p.x)], bytes);
            }
        }
    }
    const uint32_t* Pixels() const { return backPixels.data(); }
};

// --- The benchmarks.

template <typename Scene> void Run(benchmark::State& state, const std::vector<Layer>& layers) {
    Scene scene(layers);
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.Pixels());
        benchmark::ClobberMemory();
    }
}

// Our display with the kernels of one instruction set.
template <kernel_simd::Tier tier>
void Ours(benchmark::State& state, const std::vector<Layer>& layers) {
    const kernel_simd::Tier was = kernel_simd::UseTier(tier);
    Run<OurScene>(state, layers);
    kernel_simd::UseTier(was);
}

// One layer alone on a cleared frame (arguments: 0 for the frame, 1 for the zoomed frame; the
// layer's index), to see where the time goes.
std::vector<Layer> OneLayer(const benchmark::State& state) {
    const std::vector<Layer> all = state.range(0) == 0 ? FrameLayers() : ZoomedLayers();
    return {all[static_cast<size_t>(state.range(1))]};
}

void LayerArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"zoomed", "layer"});
    for (int i = 0; i < 6; ++i) {
        b->Args({0, i});
    }
    for (int i = 0; i < 3; ++i) {
        b->Args({1, i});
    }
}

// Every side on every scene: "OurFrameSse2", "PixmanZoomedFrame", "CopyLayer/zoomed:0/layer:5".
void RegisterAll() {
    using Side = void (*)(benchmark::State&, const std::vector<Layer>&);
    struct Named {
        const char* prefix;
        const char* suffix;
        Side run;
    };
    static const Named sides[] = {
        {"Our", "Sse2", Ours<kernel_simd::Tier::Sse2>},
        {"Our", "Ssse3", Ours<kernel_simd::Tier::Ssse3>},
        {"Our", "Avx2", Ours<kernel_simd::Tier::Avx2>},
        {"Pixman", "", Run<PixmanScene>},
        {"Copy", "", Run<CopyScene>},
    };
    // The fastest and slowest repetition as well, which survive when only the aggregates are
    // reported.
    const auto statistics = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics(
                "min",
                [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ComputeStatistics("max", [](const std::vector<double>& v) {
                return *std::max_element(v.begin(), v.end());
            });
    };
    for (const Named& side : sides) {
        const Side run = side.run;
        const auto named = [&side](const char* scene) {
            return std::string(side.prefix) + scene + side.suffix;
        };
        statistics(benchmark::RegisterBenchmark(
            named("Frame").c_str(), [run](benchmark::State& s) { run(s, FrameLayers()); }));
        statistics(benchmark::RegisterBenchmark(
            named("ZoomedFrame").c_str(), [run](benchmark::State& s) { run(s, ZoomedLayers()); }));
        statistics(benchmark::RegisterBenchmark(named("Layer").c_str(), [run](benchmark::State& s) {
                       run(s, OneLayer(s));
                   })->Apply(LayerArgs));
    }
}

// Prints the usual table, then how our frames compare with the yardsticks: the ratio of the
// medians of the repetitions where there are several (also when only the aggregates are
// reported), else of the one run, and the range of both sides' repetitions. CPU time, which a
// busy machine disturbs less than the wall clock.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            Times& t = times_[r.run_name.str()];
            const double time = r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    t.median = time;
                } else if (r.aggregate_name == "min") {
                    t.min = time;
                } else if (r.aggregate_name == "max") {
                    t.max = time;
                }
            } else if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                t.runs.push_back(time);
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios of the medians (CPU time; below 1 is faster than the yardstick), and "
                    "the range of the repetitions in us:\n");
        for (const kernel_simd::Tier tier : {kernel_simd::Tier::Ssse3, kernel_simd::Tier::Avx2}) {
            if (!kernel_simd::Available(tier)) {
                std::printf("(no %s on this processor: its rows run the forms below it)\n",
                            kernel_simd::NameOf(tier));
            }
        }
        const auto ratio = [this](const std::string& ours, const std::string& theirs,
                                  const char* what, const char* goal) {
            const Times a = Of(ours), b = Of(theirs);
            if (a.median > 0 && b.median > 0) {
                std::printf("%-46s %5.2f  %-14s ours %.0f-%.0f, %s %.0f-%.0f\n",
                            (ours + " / " + what + ":").c_str(), a.median / b.median, goal, a.min,
                            a.max, what, b.min, b.max);
            }
        };
        ratio("OurFrameSse2", "PixmanFrame", "pixman", "(goal <= 0.5)");
        ratio("OurFrameSsse3", "PixmanFrame", "pixman", "(goal <= 0.5)");
        ratio("OurFrameAvx2", "CopyFrame", "copy bound", "(goal <= 1.2)");
        ratio("OurFrameAvx2", "PixmanFrame", "pixman", "");
        ratio("OurFrameSse2", "CopyFrame", "copy bound", "");
        ratio("OurFrameSsse3", "CopyFrame", "copy bound", "");
        ratio("OurZoomedFrameSse2", "PixmanZoomedFrame", "pixman", "");
        ratio("OurZoomedFrameSsse3", "PixmanZoomedFrame", "pixman", "");
        ratio("OurZoomedFrameAvx2", "CopyZoomedFrame", "copy bound", "");
        for (const kernel_simd::Tier tier : kernel_simd::kTiers) {
            const std::string prefix = std::string("OurLayer") + kernel_simd::NameOf(tier) + "/";
            for (const auto& [name, times] : times_) {
                if (name.rfind(prefix, 0) == 0) {
                    const std::string rest = name.substr(prefix.size());
                    ratio(name, "PixmanLayer/" + rest, "pixman", "");
                    ratio(name, "CopyLayer/" + rest, "copy", "");
                }
            }
        }
    }

private:
    struct Times {
        double median = 0, min = 0, max = 0;
        std::vector<double> runs; // without repetitions: the one run
    };
    Times Of(const std::string& name) {
        const auto it = times_.find(name);
        if (it == times_.end()) {
            return {};
        }
        Times t = it->second;
        if (t.median == 0 && !t.runs.empty()) {
            std::sort(t.runs.begin(), t.runs.end());
            t.median = t.runs[t.runs.size() / 2];
            t.min = t.runs.front();
            t.max = t.runs.back();
        }
        return t;
    }

    std::map<std::string, Times> times_;
};

} // namespace

int main(int argc, char** argv) {
    DetectMmx();
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
