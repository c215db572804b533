// The fuzz input of the save targets as a list of edits to the fields of a sound game-state
// record, so that the loaders' checks and what comes after them are reached instead of the
// checksum refusing nearly every random file. Each edit names a field (of the record, or of one
// backlog entry near the ring's write index), an element of it and a value: a raw one from the
// input or one of the values that sit on the edges of the checks (limits, empty and escaping
// names, a name without its terminator, NaN and infinities).
#pragma once

#include "script/SaveData.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz_support {

enum class FieldKind : uint8_t { Int, Float, Name };

struct RecordField {
    size_t offset;  // in the record, or in a backlog entry
    uint16_t size;  // of one element (a name: the whole field)
    uint16_t count; // elements
    FieldKind kind;
    bool inLog; // a field of tagLOG_ENTRY
};

#define ORVEL_FIELD(f, n, kind)                                                                    \
    { offsetof(tagSAVE_DATA, f), sizeof(tagSAVE_DATA::f) / (n), n, kind, false }
#define ORVEL_LOG(f, n, kind)                                                                      \
    { offsetof(tagLOG_ENTRY, f), sizeof(tagLOG_ENTRY::f) / (n), n, kind, true }
#define ORVEL_WINDOW(w)                                                                            \
    {offsetof(tagSAVE_DATA, WindowDefs) + (w) * sizeof(tagWINDOW_DEF), 64, 1, FieldKind::Name,     \
     false},                                                                                       \
    {                                                                                              \
        offsetof(tagSAVE_DATA, WindowDefs) + (w) * sizeof(tagWINDOW_DEF) + 64, 4, 10,              \
            FieldKind::Int, false                                                                  \
    }

inline constexpr RecordField kRecordFields[] = {
    ORVEL_FIELD(Checksum, 1, FieldKind::Int),
    ORVEL_FIELD(Version, 1, FieldKind::Int),
    ORVEL_FIELD(ScriptName, 1, FieldKind::Name),
    ORVEL_FIELD(Variables, 26, FieldKind::Int),
    ORVEL_FIELD(Flags, 2048, FieldKind::Int),
    ORVEL_FIELD(LayerName, 8, FieldKind::Name),
    ORVEL_FIELD(LayerX, 8, FieldKind::Int),
    ORVEL_FIELD(LayerY, 8, FieldKind::Int),
    ORVEL_FIELD(LayerBright, 8, FieldKind::Int),
    ORVEL_FIELD(LayerAlpha, 8, FieldKind::Int),
    ORVEL_FIELD(LayerScrollMode, 8, FieldKind::Int),
    ORVEL_FIELD(LayerVX, 8, FieldKind::Int),
    ORVEL_FIELD(LayerVY, 8, FieldKind::Int),
    ORVEL_FIELD(LayerAngle, 8, FieldKind::Int),
    ORVEL_FIELD(LayerZoomX, 8, FieldKind::Float),
    ORVEL_FIELD(LayerZoomY, 8, FieldKind::Float),
    ORVEL_FIELD(LayerZoomAnchor, 8, FieldKind::Int),
    ORVEL_FIELD(LayerRotateAnchor, 8, FieldKind::Int),
    ORVEL_FIELD(LayerAnimMode, 8, FieldKind::Int),
    ORVEL_FIELD(LayerAnimSpeed, 8, FieldKind::Int),
    ORVEL_FIELD(LayerSwaySpeed, 8, FieldKind::Float),
    ORVEL_FIELD(LayerSwayAxis, 8, FieldKind::Int),
    ORVEL_FIELD(LayerSwayX, 8, FieldKind::Int),
    ORVEL_FIELD(LayerSwayY, 8, FieldKind::Int),
    ORVEL_FIELD(LayerSwayAngle, 8, FieldKind::Float),
    ORVEL_FIELD(LayerRainCount, 8, FieldKind::Int),
    ORVEL_FIELD(LayerRainAngle, 8, FieldKind::Int),
    ORVEL_FIELD(LayerRainDelay, 8, FieldKind::Int),
    ORVEL_FIELD(LayerRainColour, 8, FieldKind::Int),
    ORVEL_FIELD(PanOffset, 1, FieldKind::Int),
    ORVEL_FIELD(BgmName, 1, FieldKind::Name),
    ORVEL_FIELD(SeName, 1, FieldKind::Name),
    ORVEL_FIELD(SeLoop, 1, FieldKind::Int),
    ORVEL_FIELD(SeBgmName, 1, FieldKind::Name),
    ORVEL_FIELD(SeBgmLoop, 1, FieldKind::Int),
    ORVEL_FIELD(SeXName, 1, FieldKind::Name),
    ORVEL_FIELD(SeXLoop, 1, FieldKind::Int),
    ORVEL_FIELD(VoiceName, 1, FieldKind::Name),
    ORVEL_FIELD(VoiceIndex, 1, FieldKind::Int),
    {offsetof(tagSAVE_DATA, CurrentWindow), 64, 1, FieldKind::Name, false},
    {offsetof(tagSAVE_DATA, CurrentWindow) + 64, 4, 10, FieldKind::Int, false},
    {offsetof(tagSAVE_DATA, SelectWindow), 64, 1, FieldKind::Name, false},
    {offsetof(tagSAVE_DATA, SelectWindow) + 64, 4, 12, FieldKind::Int, false},
    ORVEL_FIELD(SaveComment, 1, FieldKind::Name),
    ORVEL_FIELD(LogWriteIndex, 1, FieldKind::Int),
    ORVEL_FIELD(LogWrapped, 1, FieldKind::Int),
    ORVEL_FIELD(LogCount, 1, FieldKind::Int),
    ORVEL_WINDOW(0),
    ORVEL_WINDOW(1),
    ORVEL_WINDOW(2),
    ORVEL_LOG(VoiceIndex, 1, FieldKind::Int),
    ORVEL_LOG(SpeakerName, 1, FieldKind::Name),
    ORVEL_LOG(PageText, 1, FieldKind::Name),
    ORVEL_LOG(Variables, 26, FieldKind::Int),
    ORVEL_LOG(Flags, 2048, FieldKind::Int),
    ORVEL_LOG(LayerName, 8, FieldKind::Name),
    ORVEL_LOG(LayerParams, 448, FieldKind::Int),
    // The per-slot numbers of an entry, read as the floats some of them are.
    {offsetof(tagLOG_ENTRY, LayerParams), 4, 112, FieldKind::Float, true},
    ORVEL_LOG(PanOffset, 1, FieldKind::Int),
    ORVEL_LOG(ScriptName, 1, FieldKind::Name),
    ORVEL_LOG(BgmName, 1, FieldKind::Name),
    ORVEL_LOG(SeName, 1, FieldKind::Name),
    ORVEL_LOG(SeLoop, 1, FieldKind::Int),
    ORVEL_LOG(SeBgmName, 1, FieldKind::Name),
    ORVEL_LOG(SeXName, 1, FieldKind::Name),
    ORVEL_LOG(VoiceName, 1, FieldKind::Name),
    ORVEL_LOG(WindowImage, 1, FieldKind::Name),
    ORVEL_LOG(WindowX, 1, FieldKind::Int),
    ORVEL_LOG(WindowY, 1, FieldKind::Int),
    ORVEL_LOG(Complete, 1, FieldKind::Int),
};

#undef ORVEL_FIELD
#undef ORVEL_LOG
#undef ORVEL_WINDOW

inline void EditInt(uint8_t* at, size_t size, uint8_t mode, InputReader& in) {
    static constexpr std::array<int64_t, 12> kEdges = {
        0, 1, -1, INT32_MIN, INT32_MAX, 255, 256, 600, 601, -600, INT16_MIN, INT16_MAX};
    if (mode < kEdges.size() * 16) {
        const int64_t v = kEdges[mode % kEdges.size()];
        std::memcpy(at, &v, size); // little-endian: the low bytes of the value
    } else {
        in.Take(at, size);
    }
}

inline void EditFloat(uint8_t* at, uint8_t mode, InputReader& in) {
    static constexpr std::array<float, 8> kEdges = {NAN,  INFINITY, -INFINITY, 0.0f,
                                                    1.0f, -1.0f,    1e30f,     1e-30f};
    if (mode < 128) {
        std::memcpy(at, &kEdges[mode % kEdges.size()], 4);
    } else {
        in.Take(at, 4);
    }
}

inline void EditName(uint8_t* at, size_t size, uint8_t mode, InputReader& in) {
    static constexpr const char* kNames[] = {"",     "room",      "girl",  "main",    "next",
                                             "NULL", "..\\main",  "a/b",   "\\x",     "C:x",
                                             "\x82", "sub\\room", "theme", "\x82\xa0"};
    constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];
    if (mode < kNameCount * 8) {
        std::memset(at, 0, size);
        std::memcpy(at, kNames[mode % kNameCount], std::strlen(kNames[mode % kNameCount]));
    } else if (mode < 240) {
        // Text from the input, terminated inside the field.
        std::memset(at, 0, size);
        in.Take(at, std::min<size_t>(in.Byte(), size - 1));
    } else {
        // The whole field without a terminator.
        std::memset(at, 'a', size);
        in.Take(at, std::min<size_t>(in.Byte(), size));
    }
}

// Applies edits until the input ends: each is a field byte, a two-byte element number, a mode
// byte, for a backlog field an entry byte, then what the mode asks for.
inline void ApplyRecordEdits(tagSAVE_DATA& record, InputReader& in) {
    constexpr size_t kFieldCount = sizeof kRecordFields / sizeof kRecordFields[0];
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (int edits = 0; !in.Empty() && edits < 64; ++edits) {
        const RecordField& f = kRecordFields[in.Byte() % kFieldCount];
        const uint16_t element = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
        const uint8_t mode = in.Byte();
        size_t offset = f.offset + static_cast<size_t>(element % f.count) * f.size;
        if (f.inLog) {
            // Mostly the entries a load reads: the newest ones before the write index.
            const uint8_t pick = in.Byte();
            const uint32_t write = static_cast<uint32_t>(record.LogWriteIndex);
            const uint32_t entry = pick < 192 ? (write - 1 - pick % 4) & 255u : pick;
            offset += offsetof(tagSAVE_DATA, Log) + entry * sizeof(tagLOG_ENTRY);
        }
        switch (f.kind) {
        case FieldKind::Int:
            EditInt(bytes + offset, f.size, mode, in);
            break;
        case FieldKind::Float:
            EditFloat(bytes + offset, mode, in);
            break;
        case FieldKind::Name:
            EditName(bytes + offset, f.size, mode, in);
            break;
        }
    }
}

} // namespace fuzz_support
