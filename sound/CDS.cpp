/*
 * Opens and closes the one output device and converts between levels of 0 to 255 and device
 * volumes. EnumerateSoundDevices fills SoundDeviceTable, which Create searches for the configured
 * description, so the list must be built before a device other than the default can be chosen.
 * Release takes down the channels and the MIDI music before the device they play on.
 */
#include "sound/CDS.h"

#include "settings/Settings.h"
#include "sound/MidiPlayback.h"
#include "sound/SoundChannels.h"
#include "sound/SoundErrors.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kTag = "DSOUND";

// Level 255 gives 0 at index 0; level 127 gives 2000 x log10(128 / 256) = -602 at index 128. Level
// 0 is set apart because the formula would give -4816, which is not silence.
std::array<int16_t, 256> MakeVolumeTable() {
    std::array<int16_t, 256> table{};
    for (int level = 0; level <= 255; ++level) {
        table[255 - level] =
            level == 0
                ? -10000
                : static_cast<int16_t>(std::lround(2000.0 * std::log10((level + 1) / 256.0)));
    }
    return table;
}

} // namespace

const std::array<int16_t, 256> VolumeTable = MakeVolumeTable();
std::array<tagSOUND_DEVICE, kMaxSoundDevices> SoundDeviceTable{};
int32_t SoundDeviceCount = 0;

void EnumerateSoundDevices() {
    SoundDeviceTable = {};
    SoundDeviceCount = 0;
    const auto devices = platform::GetSoundSystem().ListDevices();
    for (size_t i = 0; i < devices.size(); ++i)
        if (!EnumSoundDeviceCallback(i == 0, devices[i].c_str()))
            break;
}

bool EnumSoundDeviceCallback(bool isDefault, const char* description) {
    if (SoundDeviceCount >= kMaxSoundDevices)
        return false;
    tagSOUND_DEVICE& row = SoundDeviceTable[SoundDeviceCount];
    row.IsDefault = isDefault;
    std::snprintf(row.Description, sizeof row.Description, "%s", description ? description : "");
    row.Used = 1;
    ++SoundDeviceCount;
    return true;
}

bool CDS::Create(bool ownedByMainWindow, int32_t, int32_t channels, int32_t rate, int32_t bits) {
    Release();
    ownedByMainWindow_ = ownedByMainWindow;
    std::string chosen;
    // Rows are filled from the front without gaps, so the first unused one ends the search.
    for (int i = 0; i < kMaxSoundDevices && SoundDeviceTable[i].Used; ++i) {
        const tagSOUND_DEVICE& row = SoundDeviceTable[i];
        if (std::strncmp(row.Description, Settings.SystemSound, sizeof row.Description) == 0) {
            if (!row.IsDefault)
                chosen = row.Description;
            break;
        }
    }
    std::unique_ptr<platform::SoundDevice> device;
    if (const uint32_t code = platform::GetSoundSystem().Open(chosen, device); code != 0) {
        ShowDirectSoundError(ownedByMainWindow_, kTag, 394, code);
        Release();
        return false;
    }
    if (channels != static_cast<int32_t>(platform::kMixChannels) ||
        rate != static_cast<int32_t>(platform::kMixRate) || bits != 16) {
        ShowDirectSoundError(ownedByMainWindow_, kTag, 419, platform::sound_result::kBadFormat);
        Release();
        return false;
    }
    if (const uint32_t code = device->GetMasterVolume(&savedVolume_); code != 0) {
        ShowDirectSoundError(ownedByMainWindow_, kTag, 422, code);
        Release();
        return false;
    }
    // Stored only after every check has passed. On the failures above, device_ is still null, so
    // Release does nothing and the local pointer closes the device.
    device_ = std::move(device);
    return true;
}

void CDS::Release() {
    if (!device_)
        return;
    for (CDSB* channel : SoundChannels)
        if (channel && channel->UsesDevice(device_.get()))
            channel->Release();
    StopMidi(); // its stream lives on the device too
    device_->SetMasterVolume(savedVolume_);
    device_.reset();
}

void CDS::SetMasterLevel(int32_t level) {
    if (device_)
        device_->SetMasterVolume(VolumeOfLevel(level));
}

int32_t CDS::GetMasterLevel() {
    if (!device_)
        return 0;
    int32_t volume = 0;
    // A failed query gives up the whole device, channels included, and IsReady is false from then
    // on.
    if (const uint32_t code = device_->GetMasterVolume(&volume); code != 0) {
        ShowDirectSoundError(ownedByMainWindow_, kTag, 466, code);
        Release();
        return 0;
    }
    return LevelFromVolume(volume);
}

// The table falls as the index rises, so the first entry not above the volume is the nearest level
// at or below it: -600 passes level 128 (-595) and stops at level 127 (-602).
int32_t CDS::LevelFromVolume(int32_t volume) {
    for (int i = 0; i < 256; ++i)
        if (VolumeTable[i] <= volume)
            return 255 - i;
    return 0;
}
