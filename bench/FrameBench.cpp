// The cost of composing one frame of the stage into the 800 x 600 back buffer, against pixman's
// OVER compositing doing the same layer work (pixman is used here only, as a yardstick).
//
// The frame: an opaque background, three characters with alpha, a semi-transparent message
// window and a full-screen layer fading in; the zoomed frame: the background at 1.5x about its
// centre with one character at 1.25x. Our side runs the real frame step (CDIBSprite::
// UpdateAndDraw and its kernel choice); the pixman side composes premultiplied copies of the
// same pictures with the same opacities. The program ends with the ratio of the two.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "graphics/KernelsRef.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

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

uint32_t EventPixel(int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>((x + y) & 0xFF) << 16 | 0x8000u |
           static_cast<uint32_t>(y * 255 / kH);
}

struct Layer {
    int32_t x, y, w, h;
    int32_t opacity; // 255: by the picture's own alpha only
    float scale;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, not premultiplied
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
    layers.push_back({0, 0, kW, kH, 255, 1.0f, Paint(kW, kH, BackgroundPixel)});
    const uint32_t tints[] = {0x806040, 0x405080, 0x608040};
    for (int i = 0; i < 3; ++i) {
        layers.push_back(
            {-20 + 210 * i, 0, 400, 600, 255, 1.0f, Paint(400, 600, [&](int32_t x, int32_t y) {
                 return CharacterPixel(x, y, 400, 600, tints[i]);
             })});
    }
    layers.push_back({20, 410, 760, 180, 192, 1.0f, Paint(760, 180, [](int32_t x, int32_t y) {
                          return WindowPixel(x, y, 760, 180);
                      })});
    layers.push_back({0, 0, kW, kH, 128, 1.0f, Paint(kW, kH, EventPixel)});
    return layers;
}

std::vector<Layer> ZoomedLayers() {
    std::vector<Layer> layers = FrameLayers();
    layers.resize(3); // background and two characters
    layers[0].scale = 1.5f;
    layers[1].scale = 1.25f;
    return layers;
}

// --- Our side: screen objects drawn by the frame step.

struct OurScene {
    CDIBitmap back;
    std::vector<std::unique_ptr<CDIBSprite>> objects;

    explicit OurScene(const std::vector<Layer>& layers) {
        back.Create(kW, kH, 1, false);
        for (const Layer& l : layers) {
            auto o = std::make_unique<CDIBSprite>();
            o->CreateBox(l.w, l.h, 1, 0);
            std::memcpy(o->GetPicture()->GetBits(0), l.pixels.data(), l.pixels.size() * 4);
            o->SetHasAlpha(1); // loaded pictures are always blended
            o->SetPosition(l.x, l.y);
            o->SetOpacity(l.opacity);
            o->SetScale(l.scale, l.scale);
            objects.push_back(std::move(o));
        }
    }
    void Frame() {
        std::memset(back.GetBits(0), 0, kW * kH * 4);
        for (auto& o : objects) {
            o->UpdateAndDraw(0, 0, &back);
        }
    }
};

// --- pixman's side: the same pictures premultiplied, OVER with a solid mask for opacity.

struct PixmanScene {
    std::vector<uint32_t> backPixels = std::vector<uint32_t>(kW * kH);
    pixman_image_t* back = nullptr;
    struct Item {
        std::vector<uint32_t> pixels;
        pixman_image_t* image = nullptr;
        pixman_image_t* mask = nullptr;
        int32_t x, y, w, h;
        float scale;
    };
    std::vector<Item> items;

    explicit PixmanScene(const std::vector<Layer>& layers) {
        back = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, backPixels.data(), kW * 4);
        items.reserve(layers.size());
        for (const Layer& l : layers) {
            Item it{l.pixels, nullptr, nullptr, l.x, l.y, l.w, l.h, l.scale};
            for (uint32_t& p : it.pixels) {
                const uint32_t a = p >> 24;
                const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                p = a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 |
                    pre(p & 0xFF);
            }
            items.push_back(std::move(it));
            Item& in = items.back();
            in.image =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, l.w, l.h, in.pixels.data(), l.w * 4);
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
    void Frame() {
        std::memset(backPixels.data(), 0, kW * kH * 4);
        for (const Item& it : items) {
            // Scaled about the centre, as the stage zooms; then clipped to the screen.
            const int32_t w = static_cast<int32_t>(it.w * it.scale);
            const int32_t h = static_cast<int32_t>(it.h * it.scale);
            const int32_t x = it.x + (it.w / 2 - w / 2), y = it.y + (it.h / 2 - h / 2);
            const int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
            const int32_t x1 = x + w > kW ? kW : x + w, y1 = y + h > kH ? kH : y + h;
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            pixman_image_composite32(PIXMAN_OP_OVER, it.image, it.mask, back, x0 - x, y0 - y, 0, 0,
                                     x0, y0, x1 - x0, y1 - y0);
        }
    }
};

void OurFrame(benchmark::State& state) {
    OurScene scene(FrameLayers());
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.back.GetBits(0));
        benchmark::ClobberMemory();
    }
}

void PixmanFrame(benchmark::State& state) {
    PixmanScene scene(FrameLayers());
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.backPixels.data());
        benchmark::ClobberMemory();
    }
}

void OurZoomedFrame(benchmark::State& state) {
    OurScene scene(ZoomedLayers());
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.back.GetBits(0));
        benchmark::ClobberMemory();
    }
}

void PixmanZoomedFrame(benchmark::State& state) {
    PixmanScene scene(ZoomedLayers());
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.backPixels.data());
        benchmark::ClobberMemory();
    }
}

// One layer alone (arguments: 0 for the frame, 1 for the zoomed frame; the layer's index), to
// see where the time goes.
std::vector<Layer> OneLayer(const benchmark::State& state) {
    const std::vector<Layer> all = state.range(0) == 0 ? FrameLayers() : ZoomedLayers();
    return {all[static_cast<size_t>(state.range(1))]};
}

void OurLayer(benchmark::State& state) {
    OurScene scene(OneLayer(state));
    for (auto _ : state) {
        scene.objects[0]->UpdateAndDraw(0, 0, &scene.back);
        benchmark::ClobberMemory();
    }
}

void PixmanLayer(benchmark::State& state) {
    PixmanScene scene(OneLayer(state));
    for (auto _ : state) {
        scene.Frame(); // clears the buffer as well: take OurLayer plus a clear to compare
        benchmark::ClobberMemory();
    }
}

void OurClear(benchmark::State& state) {
    std::vector<uint32_t> back(kW * kH);
    for (auto _ : state) {
        std::memset(back.data(), 0, kW * kH * 4);
        benchmark::ClobberMemory();
    }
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

BENCHMARK(OurFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurZoomedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanZoomedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurClear)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurLayer)->Apply(LayerArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixmanLayer)->Apply(LayerArgs)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then how our frames compare with pixman's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.iterations > 0) {
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto ratio = [this](const std::string& ours, const std::string& theirs) {
            if (times_.count(ours) && times_.count(theirs) && times_[theirs] > 0) {
                std::printf("%-28s %.2f (ours / pixman; below 1 is faster)\n", (ours + ":").c_str(),
                            times_[ours] / times_[theirs]);
            }
        };
        ratio("OurFrame", "PixmanFrame");
        ratio("OurZoomedFrame", "PixmanZoomedFrame");
        const double clear = times_.count("OurClear") ? times_["OurClear"] : 0.0;
        for (const auto& [name, time] : times_) {
            if (name.rfind("OurLayer/", 0) == 0) {
                const std::string theirs = "Pixman" + name.substr(3);
                if (times_.count(theirs) && times_[theirs] > 0) {
                    std::printf("%-28s %.2f (ours + clear / pixman + clear)\n",
                                (name + ":").c_str(), (time + clear) / times_[theirs]);
                }
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    DetectMmx();
    // "--sse2" first measures the SSE2 forms on a processor that has AVX2.
    if (argc > 1 && std::strcmp(argv[1], "--sse2") == 0) {
        kernel_simd::UseAvx2(false);
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
