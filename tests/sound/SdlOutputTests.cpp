// The real output on SDL's dummy audio driver: the device opens, lists the default device
// first, and SDL's audio thread drives our mixer.
#include "platform/SoundDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

TEST(SdlOutput, AudioThreadPlaysBuffersThroughTheMixer) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    platform::SoundSystem& system = platform::GetSoundSystem();
    const auto devices = system.ListDevices();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(devices[0], platform::DefaultSoundDeviceDescription());
    EXPECT_LE(devices.size(), 10u);

    // A description that names no device falls back to the default one.
    std::unique_ptr<platform::SoundDevice> device;
    EXPECT_EQ(system.Open("no such card", device), 0u);
    device.reset();
    ASSERT_EQ(system.Open("", device), 0u);

    std::unique_ptr<platform::SoundBuffer> once, looped;
    ASSERT_EQ(device->CreateBuffer({2, 44100, 16}, 4 * 441, once), 0u); // 10 ms
    ASSERT_EQ(device->CreateBuffer({1, 22050, 16}, 2 * 22050, looped), 0u);
    once->Play(false);
    looped->Play(true);
    bool playing = true;
    for (int i = 0; i < 200 && playing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        once->GetPlaying(&playing);
    }
    EXPECT_FALSE(playing); // the audio thread played it to its end
    looped->GetPlaying(&playing);
    EXPECT_TRUE(playing);
    looped.reset(); // buffers go before their device, also while it plays
    once.reset();
    device.reset();
}

} // namespace
