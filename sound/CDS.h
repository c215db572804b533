// The sound device: one mixing device for the whole game, its master level, the list of output
// devices for the settings dialog, and the level table every channel uses.
#pragma once

#include "platform/SoundDevice.h"

#include <array>
#include <cstdint>
#include <memory>

// Device volumes in hundredths of a decibel for the levels 255 down to 0: the entry of level L
// is at index 255 - L. 2000 x log10((L + 1) / 256) rounded, and -10000 (silence) for level 0.
extern const std::array<int16_t, 256> VolumeTable;
inline int16_t VolumeOfLevel(int32_t level) {
    return VolumeTable[255 - (level < 0 ? 0 : level > 255 ? 255 : level)];
}

struct tagSOUND_DEVICE {
    bool IsDefault;         // the default device, which has no identifier
    char Description[1024]; // CP932, NUL-terminated
    uint8_t Used;
};
inline constexpr int kMaxSoundDevices = 10;
extern std::array<tagSOUND_DEVICE, kMaxSoundDevices> SoundDeviceTable;
extern int32_t SoundDeviceCount;

// Empties the table, then lists the output devices through EnumSoundDeviceCallback.
void EnumerateSoundDevices();
// Fills the next row while fewer than ten are filled; false (stop listing) once ten are.
bool EnumSoundDeviceCallback(bool isDefault, const char* description);

class CDS {
public:
    CDS() = default;
    ~CDS() { Release(); }
    CDS(const CDS&) = delete;
    CDS& operator=(const CDS&) = delete;

    // Opens the device whose description is Settings.SystemSound (else the default one) with
    // the given layout; the mixer takes 2 channels, 44100 Hz, 16 bits. The cooperative level
    // has no meaning for our mixer and is kept only for the callers.
    bool Create(bool ownedByMainWindow, int32_t cooperativeLevel, int32_t channels, int32_t rate,
                int32_t bits);
    // Releases every channel's buffer first (they live on the device), then restores the
    // master volume found at creation.
    void Release();
    bool IsReady() const { return device_ != nullptr; }
    void SetMasterLevel(int32_t level);
    int32_t GetMasterLevel();
    static int32_t LevelFromVolume(int32_t volume);
    bool GetOwnerWindow() const { return ownedByMainWindow_; }
    platform::SoundDevice* GetDevice() const { return device_.get(); }

private:
    std::unique_ptr<platform::SoundDevice> device_;
    bool ownedByMainWindow_ = false;
    int32_t savedVolume_ = 0;
};
