// The WAVE reader: a RIFF WAVE file read whole into memory (a loose file before an entry of the
// sound archive), its "fmt ", "fact" and "data" chunks found and copied out.
//
// Nothing in the file is trusted: the chunks are searched only up to the end of the RIFF form
// or of the file, whichever comes first (a RIFF size past the file, as streaming writers leave
// it, is no error, nor is a chunk after the data that claims more than the file holds); the
// format record, the "fact" count and the data are taken only when the file holds them whole,
// the format record's extra bytes must fit in their chunk, and reads never leave the data
// chunk. Every refusal shows the "MMSystem Error" box and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CWave {
public:
    // Files larger than this are refused as if they could not be held in memory.
    static constexpr uint32_t kMaxFileBytes = 256u << 20;

    CWave() = default;
    ~CWave() { Close(); }
    CWave(const CWave&) = delete;
    CWave& operator=(const CWave&) = delete;

    // Reads the file and opens it as a RIFF WAVE. A name found neither as a loose file nor in
    // the sound archive gives false without a box.
    bool Open(const char* name);
    // Opens an image already in memory (the same checks as Open).
    bool OpenImage(std::vector<uint8_t> image);
    void Close();
    bool IsOpen() const { return open_; }

    // Copies the first n bytes of the format record (18 bytes plus its extra bytes), reading
    // and keeping the "fmt " and "fact" chunks on the first call. False when n is larger.
    bool ReadFormat(uint8_t* dest, uint32_t n);
    // The whole record; empty until ReadFormat succeeded.
    const std::vector<uint8_t>& FormatRecord() const { return format_; }
    // Positions at the "data" chunk; size is its length.
    bool FindData(uint32_t& size);
    // Copies n bytes on from the current position in the data chunk.
    bool Read(uint8_t* dest, uint32_t n);
    uint32_t GetFactCount() const { return factCount_; }

private:
    struct Chunk {
        uint32_t id;
        uint32_t body; // offset of the first byte after the 8-byte header
        uint32_t size;
    };
    bool ParseImage();
    // The bytes of the chunk's body that lie inside the file.
    uint32_t InFile(const Chunk& chunk) const;
    const Chunk* FindChunk(uint32_t id, size_t from, size_t* index) const;

    bool open_ = false;
    std::vector<uint8_t> image_;
    std::vector<Chunk> chunks_; // the chunks inside the RIFF form, in file order
    std::vector<uint8_t> format_;
    uint32_t factCount_ = 0;
    uint32_t readAt_ = 0;
    uint32_t readEnd_ = 0;
};
