#include "sound/CWave.h"

#include "data/CArcFile.h"
#include "data/CFile.h"
#include "script/Globals.h"
#include "sound/SoundErrors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t FourCc(const char (&text)[5]) {
    return static_cast<uint8_t>(text[0]) | static_cast<uint8_t>(text[1]) << 8 |
           static_cast<uint8_t>(text[2]) << 16 | static_cast<uint32_t>(text[3]) << 24;
}

uint32_t Le32(const std::vector<uint8_t>& v, size_t at) {
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

} // namespace

bool CWave::Open(const char* name) {
    Close();
    std::vector<uint8_t> image;
    CFile file;
    if (name && file.Open(name, CFile::ACCESS_READ)) {
        const uint32_t size = file.GetSize();
        if (size > kMaxFileBytes)
            return FailWithMMSystemError(92, mm_result::kFailed);
        image.resize(size);
        if (file.Read(image.data(), static_cast<int32_t>(size)) != static_cast<int32_t>(size))
            return FailWithMMSystemError(92, mm_result::kCannotRead);
    } else {
        CArcFile* archive = EngineObjects.SoundArchive;
        if (!name || !archive || !archive->Find(name))
            return false; // found nowhere: no box, the caller goes on without the sound
        if (archive->GetSize() > kMaxFileBytes)
            return FailWithMMSystemError(107, mm_result::kFailed);
        if (!archive->ReadEntry(name, image))
            return FailWithMMSystemError(107, mm_result::kCannotRead);
    }
    return OpenImage(std::move(image));
}

bool CWave::OpenImage(std::vector<uint8_t> image) {
    Close();
    if (image.size() > kMaxFileBytes)
        return FailWithMMSystemError(127, mm_result::kFailed);
    image_ = std::move(image);
    if (!ParseImage()) {
        Close();
        return false;
    }
    open_ = true;
    return true;
}

bool CWave::ParseImage() {
    if (image_.size() < 12)
        return FailWithMMSystemError(131, mm_result::kChunkNotFound);
    if (Le32(image_, 0) != FourCc("RIFF") || Le32(image_, 8) != FourCc("WAVE"))
        return FailWithMMSystemError(138, mm_result::kFailed);
    // The chunks are searched up to the end of the RIFF form or of the file, whichever comes
    // first: writers that stream leave the RIFF size too large (0xFFFFFFFF), and a chunk may
    // claim more than the file holds. Such a chunk is still listed, with the size it claims;
    // the search ends with it, and its reader takes only what lies inside the file.
    const uint64_t end = std::min<uint64_t>(8 + uint64_t{Le32(image_, 4)}, image_.size());
    uint64_t at = 12;
    while (at + 8 <= end) {
        const uint32_t size = Le32(image_, static_cast<size_t>(at) + 4);
        const uint64_t body = at + 8;
        chunks_.push_back(
            {Le32(image_, static_cast<size_t>(at)), static_cast<uint32_t>(body), size});
        at = body + size + (size & 1); // chunks are padded to an even length
    }
    return true;
}

void CWave::Close() {
    open_ = false;
    image_.clear();
    chunks_.clear();
    format_.clear();
    factCount_ = 0;
    readAt_ = readEnd_ = 0;
}

uint32_t CWave::InFile(const Chunk& chunk) const {
    return static_cast<uint32_t>(std::min<uint64_t>(
        chunk.size, image_.size() - std::min<size_t>(chunk.body, image_.size())));
}

const CWave::Chunk* CWave::FindChunk(uint32_t id, size_t from, size_t* index) const {
    for (size_t i = from; i < chunks_.size(); ++i) {
        if (chunks_[i].id == id) {
            if (index)
                *index = i;
            return &chunks_[i];
        }
    }
    return nullptr;
}

bool CWave::ReadFormat(uint8_t* dest, uint32_t n) {
    if (!open_)
        return FailWithMMSystemError(162, mm_result::kChunkNotFound);
    if (format_.empty()) {
        size_t index = 0;
        const Chunk* fmt = FindChunk(FourCc("fmt "), 0, &index);
        if (!fmt)
            return FailWithMMSystemError(162, mm_result::kChunkNotFound);
        if (fmt->size < 16)
            return FailWithMMSystemError(167, mm_result::kFailed);
        const uint32_t head = fmt->size < 18 ? 16 : 18;
        if (head > InFile(*fmt))
            return FailWithMMSystemError(176, mm_result::kCannotRead);
        std::vector<uint8_t> record(18, 0);
        std::memcpy(record.data(), image_.data() + fmt->body, head);
        const uint32_t extra = head == 18 ? (record[16] | record[17] << 8) : 0;
        if (extra > fmt->size - head || extra > InFile(*fmt) - head)
            return FailWithMMSystemError(195, mm_result::kCannotRead);
        record.insert(record.end(), image_.begin() + fmt->body + 18,
                      image_.begin() + fmt->body + 18 + extra);
        // The fact chunk is looked for after the format chunk only.
        uint32_t count = 0;
        if (const Chunk* fact = FindChunk(FourCc("fact"), index + 1, nullptr)) {
            if (fact->size != 4)
                return FailWithMMSystemError(211, mm_result::kFailed);
            if (InFile(*fact) < 4)
                return FailWithMMSystemError(219, mm_result::kCannotRead);
            count = Le32(image_, fact->body);
        }
        format_ = std::move(record);
        factCount_ = count;
    }
    if (n > format_.size())
        return FailWithMMSystemError(176, mm_result::kCannotRead);
    if (n > 0)
        std::memcpy(dest, format_.data(), n);
    return true;
}

bool CWave::FindData(uint32_t& size) {
    size = 0;
    if (!open_)
        return FailWithMMSystemError(253, mm_result::kFailed);
    const Chunk* data = FindChunk(FourCc("data"), 0, nullptr);
    if (!data)
        return FailWithMMSystemError(259, mm_result::kChunkNotFound);
    // Data that the file does not hold whole could never be read to their end.
    if (data->size > InFile(*data))
        return FailWithMMSystemError(292, mm_result::kCannotRead);
    readAt_ = data->body;
    readEnd_ = data->body + data->size;
    size = data->size;
    return true;
}

bool CWave::Read(uint8_t* dest, uint32_t n) {
    if (n > readEnd_ - readAt_)
        return FailWithMMSystemError(292, mm_result::kCannotRead);
    if (n > 0)
        std::memcpy(dest, image_.data() + readAt_, n);
    readAt_ += n;
    return true;
}
