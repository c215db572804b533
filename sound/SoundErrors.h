// The error boxes of the sound code: "MMSystem Error" for reading and decoding, "DirectSound
// Error" for the device and its channels. Both read "tag (site)\nname : 0xCODE".
#pragma once

#include <cstdint>
#include <string>

// Result codes of the file and converter side that the decoding reports.
namespace mm_result {
inline constexpr uint32_t kFailed = 1; // a site without a system result
inline constexpr uint32_t kCannotRead = 261;
inline constexpr uint32_t kChunkNotFound = 265;
inline constexpr uint32_t kInvalidFile = 272;
inline constexpr uint32_t kNotPossible = 512;
} // namespace mm_result

// The name shown for a code: the file and converter error names, else a short system text,
// else "未定義のエラー" (CP932).
std::string MMSystemErrorName(uint32_t code);
std::string DirectSoundErrorName(uint32_t code);

// The box text: the tag after its last '\', the site, the name and the code.
std::string FormatSoundError(const char* tag, int32_t site, const std::string& name, uint32_t code);

// These boxes have no owner window.
void ShowMMSystemError(const char* tag, int32_t site, uint32_t code);
// The box of a failure in the decoding (tag "MMSystem"); always false, for the caller's return.
bool FailWithMMSystemError(int32_t site, uint32_t code);
// Owned by the main window when ownedByMainWindow is set (the device's or channel's owner).
void ShowDirectSoundError(bool ownedByMainWindow, const char* tag, int32_t site, uint32_t code);
