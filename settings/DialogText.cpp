#include "settings/DialogText.h"

#include <algorithm>

namespace dialogs {
namespace {

// Character boundaries of a CP932 text; a lead byte at the very end counts as one byte.
size_t NextBoundary(const std::string& text, size_t i) {
    return std::min(text.size(), i + Cp932CharBytes(static_cast<unsigned char>(text[i])));
}

// Removes the bytes [from, to) and keeps the caret on the same character.
void Erase(std::string& text, size_t& caret, size_t from, size_t to) {
    text.erase(from, to - from);
    if (caret >= to)
        caret -= to - from;
    else if (caret > from)
        caret = from;
}

void CutAt(std::string& text, size_t& caret, size_t at) {
    text.resize(at);
    caret = std::min(caret, at);
}

} // namespace

size_t Cp932CharBytes(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
}

std::string CutToBytes(const std::string& text, size_t bytes) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t next = NextBoundary(text, i);
        if (next > bytes)
            break;
        i = next;
    }
    return text.substr(0, i);
}

void LimitChange(const std::string& before, std::string& after, size_t& caret, size_t limit) {
    if (after.size() <= limit)
        return;
    // The unchanged head, on character boundaries of both texts.
    size_t head = 0;
    while (head < before.size() && head < after.size()) {
        const size_t next = NextBoundary(after, head);
        if (next != NextBoundary(before, head) ||
            after.compare(head, next - head, before, head, next - head) != 0)
            break;
        head = next;
    }
    // The unchanged tail: the longest common suffix that starts on a boundary of the new text
    // and does not reach into the head.
    size_t tail = 0;
    const size_t most = std::min(before.size(), after.size()) - head;
    for (size_t t = most; t > 0; --t) {
        if (after.compare(after.size() - t, t, before, before.size() - t, t) != 0)
            continue;
        if (CutToBytes(after, after.size() - t).size() == after.size() - t) {
            tail = t;
            break;
        }
    }
    const size_t kept = head + tail;
    if (kept > limit) {
        // Nothing of the old text to keep around the change: cut at the limit.
        after = CutToBytes(after, limit);
        caret = std::min(caret, after.size());
        return;
    }
    const std::string inserted = after.substr(head, after.size() - tail - head);
    const std::string fits = CutToBytes(inserted, limit - kept);
    const size_t insertEnd = head + inserted.size();
    after = after.substr(0, head) + fits + after.substr(after.size() - tail);
    if (caret >= insertEnd)
        caret -= inserted.size() - fits.size();
    else if (caret > head + fits.size())
        caret = head + fits.size();
}

void FilterName(std::string& text, size_t& caret) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t next = NextBoundary(text, i);
        const bool wide = next - i == 2;
        const bool space = wide && static_cast<unsigned char>(text[i]) == 0x81 &&
                           static_cast<unsigned char>(text[i + 1]) == 0x40;
        if (!wide || space)
            Erase(text, caret, i, next);
        else
            i = next;
    }
}

void DropBackslashes(std::string& text, size_t& caret) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t next = NextBoundary(text, i);
        if (text[i] == '\\')
            Erase(text, caret, i, next);
        else
            i = next;
    }
}

void FilterComment(std::string& text, size_t& caret) {
    size_t i = 0;
    while (i < text.size()) {
        if (i >= kCommentBytes) {
            CutAt(text, caret, i);
            break;
        }
        const size_t next = NextBoundary(text, i);
        if (next > kCommentBytes ||
            next - i != Cp932CharBytes(static_cast<unsigned char>(text[i]))) {
            // A two-byte character across the limit, or a lead byte without its trail.
            CutAt(text, caret, i);
            break;
        }
        if (text[i] == '\\')
            Erase(text, caret, i, next);
        else
            i = next;
    }
}

} // namespace dialogs
