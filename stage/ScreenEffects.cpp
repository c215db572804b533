// The effects on the whole screen: the shakes, the solid-colour and white flashes, the
// letterbox bars, the pixelation of one object, grey drawing and the frame-capture switch.
// None of them but the bars is part of the game state.
#include "stage/ScreenEffects.h"

#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "platform/Clock.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

int32_t CaptureFrameCount = 0;

namespace {

using stage_args::Arg;
using stage_args::Is;

// The pause after each shake position: about one frame.
constexpr uint32_t kShakePauseMs = 16;

int32_t ClampOffset(int64_t pixels) {
    return static_cast<int32_t>(std::clamp<int64_t>(pixels, -kMaxShakeOffset, kMaxShakeOffset));
}

// A script's object number, or -1 after a report when it names none of the screen objects.
int32_t CheckedObject(CScript& s, int64_t number, const char* text) {
    if (number < 0 || number >= kScreenObjectCount) {
        s.ReportBadParameter(text);
        return -1;
    }
    return static_cast<int32_t>(number);
}

// The two tokens of mono and mosaic, a number and a word, read in full; false in fast-forward,
// where neither does anything.
bool ReadNumberAndWord(CScript& s, Arg& number, Arg& word) {
    stage_args::SkipWord(s);
    stage_args::Read(s, number);
    stage_args::Read(s, word);
    return !s.FastForward;
}

void SetDisplayFill(bool on, int32_t red, int32_t green, int32_t blue) {
    if (CDIB* display = EngineObjects.Display)
        display->SetFill(on ? 1 : 0, red, green, blue);
}

// One shake step: false when the shake must stop (the program ending or the effect cut short).
bool ShakeStepGoesOn(CScript& s) {
    if (!s.Tick() || MainForm->Terminating)
        return false;
    return !s.EffectCancelled();
}

// The four-phase shake of shake2 and shake3: `count` phases of `hold` steps each, the
// amplitudes given for the count still to go; up, left, down, right in turn.
template <typename Amplitudes>
void RunPhases(CScript& s, int32_t count, int32_t hold, Amplitudes amplitudes) {
    hold = std::max(hold, 1);
    for (int64_t phase = 0; count > 0; ++phase, --count) {
        const auto [ax, ay] = amplitudes(count);
        for (int32_t step = 0; step < hold; ++step) {
            if (!ShakeStepGoesOn(s)) {
                s.SetShakeOffset(0, 0);
                return;
            }
            switch (phase % 4) {
            case 0:
                s.SetShakeOffset(0, ClampOffset(-ay));
                break;
            case 1:
                s.SetShakeOffset(ClampOffset(-ax), 0);
                break;
            case 2:
                s.SetShakeOffset(0, ClampOffset(ay));
                break;
            default:
                s.SetShakeOffset(ClampOffset(ax), 0);
                break;
            }
        }
    }
    s.SetShakeOffset(0, 0);
}

struct ShakeArgs {
    int32_t count, hold, ampX, ampY;
};

ShakeArgs ReadShakeArgs(CScript& s) {
    stage_args::SkipWord(s);
    ShakeArgs a{};
    a.count = stage_args::ReadNumber(s);
    a.hold = stage_args::ReadNumber(s);
    a.ampX = stage_args::ReadNumber(s);
    a.ampY = stage_args::ReadNumber(s);
    return a;
}

// The divisor that makes (count / divisor)^2 start near the amplitude. A negative amplitude
// shakes as far as its size.
int64_t ShakeDivisor(int32_t count, int32_t amplitude) {
    if (amplitude == 0)
        return 1;
    const double root = std::sqrt(std::fabs(static_cast<double>(amplitude)));
    const double d = std::trunc(static_cast<double>(count) / root);
    return d < 1 ? 1 : static_cast<int64_t>(d);
}

} // namespace

int32_t CScript::SetShakeOffset(int32_t x, int32_t y) {
    if (CDIB* display = EngineObjects.Display) {
        display->SetOffsetX(x);
        display->SetOffsetY(y);
        display->ShowLastFrame();
    }
    platform::GetClock().SleepMs(kShakePauseMs);
    return 1;
}

int32_t CScript::CmdMono() {
    Arg number;
    Arg word;
    if (!ReadNumberAndWord(*this, number, word))
        return 1;
    const int32_t object = CheckedObject(*this, Evaluate(number), number);
    if (object < 0)
        return 1;
    const int32_t on = stage_args::ModeNumber(word, {"RESET", "SET"});
    if (on < 0) {
        ReportBadParameter(word);
        return 1;
    }
    if (CDIBSprite* o = StageObject(object))
        o->SetMonochrome(static_cast<uint8_t>(on));
    return 1;
}

int32_t CScript::CmdMask() {
    stage_args::SkipWord(*this);
    const int32_t top = stage_args::ReadNumber(*this);
    const int32_t bottom = stage_args::ReadNumber(*this);
    // In rows of 8; a negative value means no bar rather than a wrapped byte.
    tagSAVE_DATA& s = StageState();
    s.Flags[MaskValues] = static_cast<uint8_t>(std::clamp(top / 8, 0, 255));
    s.Flags[MaskValues + 1] = static_cast<uint8_t>(std::clamp(bottom / 8, 0, 255));
    return 1;
}

int32_t CScript::CmdShake() {
    stage_args::SkipWord(*this);
    Arg word;
    stage_args::Read(*this, word);
    if (FastForward)
        return 1;
    const int32_t which = stage_args::ModeNumber(word, {"SHAKE_1", "SHAKE_2"});
    if (which < 0) {
        ReportBadParameter(word);
        return 1;
    }
    const int32_t divisor = which == 0 ? 2 : 4;
    for (int32_t n = 20, step = 1; n >= 1; --n, ++step) {
        if (!ShakeStepGoesOn(*this))
            break;
        const int32_t a = n / divisor;
        SetShakeOffset(0, step % 2 ? -a * a : a * a);
    }
    SetShakeOffset(0, 0);
    return 1;
}

int32_t CScript::CmdShake2() {
    const ShakeArgs a = ReadShakeArgs(*this);
    if (FastForward)
        return 1;
    const int64_t dx = ShakeDivisor(a.count, a.ampX);
    const int64_t dy = ShakeDivisor(a.count, a.ampY);
    RunPhases(*this, a.count, a.hold, [&](int32_t n) {
        const int64_t qx = a.ampX ? n / dx : 0;
        const int64_t qy = a.ampY ? n / dy : 0;
        return std::array<int64_t, 2>{qx * qx, qy * qy};
    });
    return 1;
}

int32_t CScript::CmdShake3() {
    const ShakeArgs a = ReadShakeArgs(*this);
    if (FastForward)
        return 1;
    RunPhases(*this, a.count, a.hold, [&](int32_t) {
        return std::array<int64_t, 2>{a.ampX, a.ampY};
    });
    return 1;
}

int32_t CScript::CmdFlash(bool timed, int32_t whiteFlashes) {
    stage_args::SkipWord(*this);
    if (!timed) {
        const int32_t red = stage_args::ReadNumber(*this);
        const int32_t green = stage_args::ReadNumber(*this);
        const int32_t blue = stage_args::ReadNumber(*this);
        if (FastForward)
            return 1;
        const bool on = red >= 0 && green >= 0 && blue >= 0;
        SetDisplayFill(on, std::min(red, 255), std::min(green, 255), std::min(blue, 255));
        return 1;
    }

    // White flashes with a pause between two of them: flash, pause, flash, pause, flash.
    constexpr int32_t kMaxTimes = 5;
    const int32_t times = std::clamp(2 * whiteFlashes - 1, 0, kMaxTimes);
    std::array<Arg, kMaxTimes> texts{};
    for (int32_t i = 0; i < times; ++i)
        stage_args::Read(*this, texts[static_cast<size_t>(i)]);
    if (FastForward)
        return 1;
    for (int32_t i = 0; i < times; ++i) {
        const bool flash = i % 2 == 0;
        if (flash)
            SetDisplayFill(true, 255, 255, 255);
        const bool ran = CmdWait(true, true, texts[static_cast<size_t>(i)], false);
        if (flash)
            SetDisplayFill(false, 255, 255, 255);
        if (!ran || MainForm->Terminating)
            break;
    }
    return 1;
}

int32_t CScript::CmdMosaic() {
    Arg number;
    Arg word;
    if (!ReadNumberAndWord(*this, number, word))
        return 1;
    const int64_t n = Evaluate(number);
    const int32_t object = CheckedObject(*this, n != 0 ? 2 * n + 10 : 0, number);
    if (object < 0)
        return 1;
    const int32_t kind = stage_args::ModeNumber(word, {"MOSAIC_OUTIN", "MOSAIC_OUT", "MOSAIC_IN"});
    if (kind < 0) {
        ReportBadParameter(word);
        return 1;
    }
    CDIBSprite* o = StageObject(object);
    auto setLevel = [o](int32_t level) {
        if (o)
            o->SetMosaic(level);
    };
    // One frame per level from `from` while `goesOn` holds; 0 when the program is ending,
    // -1 when the effect was cut short, else 1. The step is read each frame, so a settings
    // change takes effect at once; it is never below 1, so the loop ends.
    auto run = [&](int32_t from, int32_t direction, auto goesOn) {
        for (int32_t level = from; goesOn(level); level += direction * std::max(EffectStep(), 1)) {
            if (!Tick())
                return 0;
            if (EffectCancelled())
                return -1;
            setLevel(level);
            Redraw();
        }
        return 1;
    };

    int32_t result = 1;
    int32_t finalLevel = 0;
    if (kind == 0) {
        result = run(0, 1, [](int32_t m) { return m < 255; });
        if (result == 1)
            result = run(255, -1, [](int32_t m) { return m > 0; });
    } else if (kind == 1) {
        result = run(0, 1, [](int32_t m) { return m < 256; });
        finalLevel = 255;
    } else {
        result = run(255, -1, [](int32_t m) { return m >= 0; });
    }
    if (result == 0)
        return 0;
    setLevel(finalLevel);
    Redraw();
    return Tick() ? 1 : 0;
}

int32_t CScript::CmdCapture(bool on) {
    stage_args::SkipWord(*this);
    CaptureMode = on ? 1 : 0;
    CaptureFrameCount = 0;
    return 1;
}
