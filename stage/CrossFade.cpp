// The cross-fade of the three character positions. A character replaced by a picture of the
// same place and size is blended pixel by pixel, so that the parts the two pictures share
// never show through to the background; any other pair fades by opacity.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "graphics/Kernels.h"
#include "script/CScript.h"
#include "stage/Stage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

int32_t CopyBitmapPixels(CDIBitmap* destination, const CDIBitmap* source) {
    if (!destination)
        return -1;
    tagDIB_LOCK to;
    const int32_t failed = destination->Lock(&to, 0);
    if (failed != 0)
        return failed;
    const uint32_t* from = source ? source->GetBits(0) : nullptr;
    if (!from)
        return 0;
    // Only what both pictures hold: a smaller source must not be read past its end.
    const int32_t rows = std::min(destination->GetHeight(), source->GetHeight());
    const int32_t columns = std::min(destination->GetWidth(), source->GetWidth());
    auto* out = reinterpret_cast<uint8_t*>(to.Bits);
    const auto* in = reinterpret_cast<const uint8_t*>(from);
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(to.Pitch),
                    in + static_cast<size_t>(y) * static_cast<size_t>(source->GetPitch()),
                    static_cast<size_t>(columns) * 4);
    destination->Unlock(0);
    return 0;
}

bool CScript::PrepareSameFrameBlend(int32_t newObject, int32_t oldObject, tagBLEND_RECT& rect) {
    CDIBSprite* n = StageObject(newObject);
    CDIBSprite* m = StageObject(oldObject);
    if (!n || !m || !n->IsReady() || !m->IsReady())
        return false;
    if (n->GetX() != m->GetX() || n->GetWidth() != m->GetWidth() ||
        n->GetHeight() != m->GetHeight())
        return false;
    CDIBitmap* np = n->GetPicture();
    CDIBitmap* mp = m->GetPicture();
    // The object sizes come from the pictures; a picture of another size cannot be blended.
    if (np->GetWidth() != mp->GetWidth() || np->GetHeight() != mp->GetHeight() ||
        np->GetWidth() != n->GetWidth() || np->GetHeight() != n->GetHeight())
        return false;
    const int32_t left = std::min(np->GetTrimLeft(0), mp->GetTrimLeft(0));
    const int32_t top = std::min(np->GetTrimTop(0), mp->GetTrimTop(0));
    const int32_t right = std::max(np->GetTrimLeft(0) + np->GetTrimWidth(0),
                                   mp->GetTrimLeft(0) + mp->GetTrimWidth(0));
    const int32_t bottom = std::max(np->GetTrimTop(0) + np->GetTrimHeight(0),
                                    mp->GetTrimTop(0) + mp->GetTrimHeight(0));
    if (left < 0 || top < 0 || right > np->GetWidth() || bottom > np->GetHeight() ||
        right <= left || bottom <= top)
        return false;
    rect.Left = left;
    rect.Top = top;
    rect.Width = right - left;
    rect.Height = bottom - top;
    rect.Offset = top * np->GetPitch() + left * 4;
    // The old object, which shows the mix, must draw every pixel the blend may change.
    mp->SetTrimLeft(left, 0);
    mp->SetTrimTop(top, 0);
    mp->SetTrimWidth(rect.Width, 0);
    mp->SetTrimHeight(rect.Height, 0);
    return true;
}

void CScript::BlendCrossFadeStep(int32_t weight, int32_t oldObject, int32_t newObject,
                                 CDIBitmap* work, const tagBLEND_RECT& rect) {
    CDIBSprite* m = StageObject(oldObject);
    CDIBSprite* n = StageObject(newObject);
    if (!m || !n || !work || !m->GetPicture() || !n->GetPicture())
        return;
    tagDIB_LOCK old, fresh, kept;
    if (m->GetPicture()->Lock(&old, 0) != 0 || n->GetPicture()->Lock(&fresh, 0) != 0 ||
        work->Lock(&kept, 0) != 0)
        return;
    // Each picture from its own row length: the work picture need not share the others'.
    auto at = [&rect](const tagDIB_LOCK& lock) {
        const size_t offset = static_cast<size_t>(rect.Top) * static_cast<size_t>(lock.Pitch) +
                              static_cast<size_t>(rect.Left) * 4;
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(lock.Bits) + offset);
    };
    // The new picture carries weight V, the kept old pixels 255 - V.
    (HasMmx ? CrossfadeMmx : Crossfade)(at(old), old.Pitch, at(fresh), fresh.Pitch, at(kept),
                                        kept.Pitch, rect.Width, rect.Height, weight);
    m->GetPicture()->Unlock(0);
    n->GetPicture()->Unlock(0);
    work->Unlock(0);
}

int32_t CScript::CrossFadeCharacters(const char* picture1, int32_t x1, const char* picture2,
                                     int32_t x2, const char* picture3, int32_t x3) {
    struct Pair {
        int32_t layerObject; // as callers name it: 10, 12, 14
        int32_t object;      // the object in use
        const char* picture; // null: this position stays as it is
        int32_t x;
        std::unique_ptr<CDIBitmap> work;
        tagBLEND_RECT rect{};
    };
    const int32_t first = MapCharacter1Object(kCharacter1Behind, StageState().Flags[Sp1Behind]);
    std::array<Pair, 3> pairs = {{{kCharacter1Behind, first, picture1, x1, nullptr},
                                  {kCharacter2Object, kCharacter2Object, picture2, x2, nullptr},
                                  {kCharacter3Object, kCharacter3Object, picture3, x3, nullptr}}};

    for (Pair& p : pairs)
        if (p.picture)
            SwapObjects(p.object, p.object + 1);
    for (Pair& p : pairs)
        if (p.picture)
            SetLayerPicture(p.layerObject, p.picture, transition::kSet, p.x, 0, 0, 0, 0);
    for (Pair& p : pairs) {
        if (!PrepareSameFrameBlend(p.object, p.object + 1, p.rect))
            continue;
        CDIBSprite* fresh = StageObject(p.object);
        auto work = std::make_unique<CDIBitmap>();
        if (!work->Create(fresh->GetWidth(), fresh->GetHeight(), 1, false) ||
            CopyBitmapPixels(work.get(), StageObject(p.object + 1)->GetPicture()) != 0)
            continue; // without its copy of the old pixels the pair fades by opacity
        p.work = std::move(work);
        fresh->SetVisible(0);
    }

    const int32_t step = EffectStep();
    for (int32_t value = 0; Tick() && !EffectCancelled();) {
        for (Pair& p : pairs) {
            if (p.work) {
                BlendCrossFadeStep(value, p.object + 1, p.object, p.work.get(), p.rect);
                continue;
            }
            if (p.picture)
                if (CDIBSprite* o = StageObject(p.object))
                    o->SetOpacity(value);
            if (CDIBSprite* o = StageObject(p.object + 1))
                o->SetOpacity(255 - value);
        }
        Redraw();
        value += step;
        if (value >= 256)
            break;
    }

    // Complete, cancelled or the program ending: the new pictures stand alone.
    for (Pair& p : pairs) {
        ClearStageObject(p.object + 1);
        if (CDIBSprite* o = StageObject(p.object)) {
            o->SetOpacity(255);
            o->SetVisible(1);
        }
        p.work.reset();
    }
    if (!Tick())
        return 0;
    Redraw();
    return 1;
}
