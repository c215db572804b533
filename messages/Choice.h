// What the choice commands share: the question and its speaker, which outlive one selection,
// the screen objects of a choice on screen, and where the choice window puts each choice.
#pragma once

#include "script/SaveData.h"

class CDIBSprite;

#include <cstddef>
#include <cstdint>

// The last def_selmes and def_selmes2 texts; they stay until replaced.
inline constexpr size_t kChoiceMessageSize = 2048;
extern char ChoicePrompt[kChoiceMessageSize];
extern char ChoiceSpeaker[kChoiceMessageSize];

// A choice text is kept in a buffer of this many bytes, its terminator included.
inline constexpr size_t kChoiceTextSize = 512;

// For the choice shown in place i: its frame picture and its text label. One highlight picture
// marks the selected frame; the question and its speaker are labels too.
inline constexpr int32_t kChoiceFrameObject = 140;
inline constexpr int32_t kChoiceLabelObject = 160;
inline constexpr int32_t kChoiceHighlightObject = 150;
inline constexpr int32_t kChoicePromptObject = 35;
inline constexpr int32_t kChoiceSpeakerObject = 43;
// Pictures that scripts put beside choice i (130 + i, and ten more from 230 + 10 i), emptied
// with the choice.
inline constexpr int32_t kChoiceExtraObject = 130;
inline constexpr int32_t kChoiceDecorObject = 230;

// Positions add and multiply script numbers in 32 bits and wrap, as the script arithmetic does;
// they are computed wide so that the wrap is defined.
inline int32_t Wrap32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// A screen object by number; null outside the table.
CDIBSprite* ChoiceObject(int32_t n);

// The read-marks index of a choice or its question: the voice index plus an offset; -1 (never
// read) outside the 32-bit range, where a voice index from a damaged save can take it.
int32_t ChoiceReadIndex(int32_t voiceIndex, int64_t offset);

// Back to the values of program start (tests).
void ResetChoiceState();
