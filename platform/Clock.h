// The one clock of the program: monotonic milliseconds, sleep, local date and time, and the
// random generator. Everything is injectable so that tests run in virtual time.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year, month, day, hour, minute, second, weekday; // weekday 0 = Sunday
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32 like the multimedia timer. Compare
    // elapsed times as (now - start) >= duration in unsigned arithmetic.
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    virtual LocalTime Now() = 0;
};

// The clock every engine part uses. Never null: a real clock stands in until a test sets its own.
Clock& GetClock();
// Installs a clock (not owned); null restores the real one.
void SetClock(Clock* clock);

// Virtual time for tests: time moves only when someone sleeps or the test advances it.
class VirtualClock : public Clock {
public:
    uint32_t NowMs() override { return now_; }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    LocalTime Now() override { return local_; }
    void Advance(uint32_t ms) { now_ += ms; }
    void Set(uint32_t ms) { now_ = ms; }
    void SetLocal(const LocalTime& t) { local_ = t; }

private:
    uint32_t now_ = 0;
    LocalTime local_{2026, 1, 2, 3, 4, 5, 5};
};

// The runtime's random generator, seeded once at start-up.
void SeedRandom(uint32_t seed);
// 0 to 0x7FFF, like the C runtime's rand.
int Random();

} // namespace platform
