#include "graphics/CDIBitmap.h"

#include "data/CArcFile.h"
#include "data/CFile.h"
#include "script/Globals.h"

#include <algorithm>
#include <cstring>

namespace {

// Loose picture files above this size are refused rather than read.
constexpr uint32_t kMaxPictureFileSize = 256u << 20;
// The scrambled head of every picture entry of the archive (all of a shorter entry).
constexpr size_t kScrambledHead = 32;

} // namespace

PictureRead ReadPictureFile(const char* name, std::vector<uint8_t>& out) {
    out.clear();
    if (!name)
        return PictureRead::Missing;
    CFile file;
    if (file.Open(name, CFile::ACCESS_READ)) {
        const uint32_t size = file.GetSize();
        if (size > kMaxPictureFileSize)
            return PictureRead::BadSize;
        out.resize(size);
        const auto got = file.Read(out.data(), static_cast<int32_t>(size));
        file.Close();
        if (got != static_cast<int32_t>(size)) {
            out.clear();
            return PictureRead::ReadFailed;
        }
        return PictureRead::Ok;
    }
    CArcFile* archive = EngineObjects.ImageArchive;
    if (!archive || !archive->Find(name))
        return PictureRead::Missing;
    const uint32_t size = archive->GetSize();
    if (size > kMaxPictureFileSize)
        return PictureRead::BadSize;
    out.resize(size);
    const int32_t got = archive->Read(out.data(), static_cast<int32_t>(size));
    archive->EndRead();
    if (got != static_cast<int32_t>(size)) {
        out.clear();
        return PictureRead::ReadFailed;
    }
    // A packed entry may be shorter than the head: its bytes that exist are scrambled.
    Descramble(out.data(), std::min<size_t>(size, kScrambledHead));
    return PictureRead::Ok;
}
