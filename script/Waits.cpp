// The timed waits: wait, sleep and timer_wait (flash passes its own duration).
#include "platform/Clock.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Frames per millisecond while frames are captured (about 60 frames a second).
constexpr double kCaptureFramesPerMs = 0.060002398777539;

uint32_t SaturatedMs(double ms) {
    if (!(ms > 0))
        return 0; // negative durations (and a NaN) wait no time
    return ms >= static_cast<double>(INT32_MAX) ? static_cast<uint32_t>(INT32_MAX)
                                                : static_cast<uint32_t>(ms);
}

// Seconds written with a decimal point, read as far as they are a number: blanks, a sign,
// digits, a point and digits ("1,5.2" reads 1).
double ParseDecimalSeconds(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    double sign = 1;
    if (*p == '+' || *p == '-')
        sign = *p++ == '-' ? -1 : 1;
    double value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale /= 10)
            value += (*p - '0') * scale;
    }
    return sign * value;
}

} // namespace

uint32_t CScript::ParseWaitDuration(const char* text) {
    if (!text)
        return 0;
    // ',' and '.' are never the second byte of a two-byte character, so a plain scan will do.
    for (const char* p = text; *p && *p != '.'; ++p) {
        if (*p == ',')
            ReportError(CP932("不正な文字があります"), text);
    }
    if (std::strchr(text, '.'))
        return SaturatedMs(std::trunc(ParseDecimalSeconds(text) * 1000.0));
    return SaturatedMs(static_cast<double>(static_cast<int64_t>(Evaluate(text)) * 1000));
}

bool CScript::CmdWait(bool skippable, bool useGivenText, const char* text, bool timer) {
    char argument[kArgSize] = {};
    const char* durationText = text ? text : "";
    if (!useGivenText) {
        Position += static_cast<int32_t>(std::strlen(Token));
        NextToken(argument, kArgSize);
        Position += static_cast<int32_t>(std::strlen(argument));
        durationText = argument;
    }

    if (FastForward) {
        if (skippable)
            return true;
        EndFastForward(); // sleep is kept even in fast-forward
    }
    if (Settings.EffectWaitCancel && skippable && !timer)
        return true;

    const uint32_t duration = ParseWaitDuration(durationText);
    const bool countFrames = CaptureMode != 0;
    const uint32_t frames =
        std::max<uint32_t>(1, static_cast<uint32_t>(duration * kCaptureFramesPerMs));

    // Elapsed times are compared as unsigned differences, so a wrap of the millisecond clock
    // ends a wait on time.
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.NowMs();
    for (uint32_t frame = 1;; ++frame) {
        if (MainForm->Terminating)
            return true;
        if (!Tick())
            return false;
        if (skippable && ((HeldInput & INPUT_CTRL) || ConsumeClickCancel() || SkipMode ||
                          (AutoMode && Settings.SkipEffect)))
            return true;
        if (MainForm->TitleRequested)
            return true;
        if (!Redraw())
            return false;
        const uint32_t now = clock.NowMs();
        if (timer) {
            if (now - TimerBase >= duration)
                return true;
        } else if (countFrames) {
            if (frame >= frames)
                return true;
        } else if (now - start >= duration) {
            return true;
        }
    }
}
