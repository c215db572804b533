// Reader of Photoshop documents (version 1, RGB, 8 bits per channel) for pictures: a file with
// layers gives one frame per layer, each placed at its rectangle on the canvas with its
// transparency channel as alpha; a file without layers gives one opaque frame from its merged
// image. Channel data may be raw or PackBits. All numbers in the file are big-endian.
//
// The file comes from outside the program: Load walks every section, layer record and channel
// length against the file once, and the decoders never read past a channel's data or write
// outside the canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPSD {
public:
    // A picture holds at most this many frames; files with more layers are refused.
    static constexpr int32_t kMaxLayers = 200;

    CPSD() = default;
    ~CPSD() { Free(); }
    CPSD(const CPSD&) = delete;
    CPSD& operator=(const CPSD&) = delete;

    void Free();
    // Reads the file (loose first, else the picture archive) and checks it. False after an
    // error box.
    bool Load(const char* name);
    // The same over data already read (a whole file image, possibly packed).
    bool LoadFromMemory(std::vector<uint8_t> data, const char* name);

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t GetFrameCount() const { return frameCount_; }
    bool IsLayered() const { return layered_ != 0; }

    // Decodes frame n into a zeroed destination of width x height pixels whose rows are pitch
    // bytes apart (at least width * 4). A layer channel that fails ends the frame there and
    // still gives true; the merged image gives false when it cannot be decoded.
    bool GetFrame(uint32_t* dest, int32_t frame, int32_t pitch);
    // The merged image's red, green and blue planes into bytes 2, 1 and 0 of each pixel.
    bool DecodeComposite(uint32_t* dest, int32_t pitch);
    // One channel (0 red, 1 green, 2 blue, -1 transparency) of one layer into the given byte
    // of each pixel the layer covers on the canvas.
    bool DecodeLayerChannel(uint32_t* dest, int32_t layer, int32_t channelId, int32_t byteInPixel,
                            int32_t pitch);

private:
    struct Channel {
        int16_t id = 0;
        size_t offset = 0; // the channel's compression word in the file image
        size_t length = 0; // compression word and data
    };
    struct Layer {
        int32_t top = 0, left = 0, bottom = 0, right = 0;
        std::vector<Channel> channels;
    };

    bool Fail(int32_t site, const char* message);
    bool ReadSections();
    bool IndexLayers(size_t records, size_t end);
    bool RleOverrun(int32_t layer, int32_t channelId);

    std::vector<uint8_t> image_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint8_t layered_ = 0;
    int32_t frameCount_ = 0;
    std::string name_;

    int32_t channels_ = 0;
    int32_t layerCount_ = 0; // absolute value of the stored count
    bool negativeCount_ = false;
    size_t layerRecords_ = 0; // first layer record
    size_t layerSectionEnd_ = 0;
    size_t imageData_ = 0; // the merged image's compression word
    std::vector<Layer> layers_;
};
