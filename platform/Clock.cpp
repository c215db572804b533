#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class RealClock : public Clock {
public:
    uint32_t NowMs() override {
        using namespace std::chrono;
        auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return static_cast<uint32_t>(ms);
    }
    void SleepMs(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    LocalTime Now() override {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min,         tm.tm_sec,     tm.tm_wday};
    }
};

RealClock g_realClock;
Clock* g_clock = &g_realClock;
uint32_t g_randomState = 1;

} // namespace

Clock& GetClock() {
    return *g_clock;
}
void SetClock(Clock* clock) {
    g_clock = clock ? clock : &g_realClock;
}

void SeedRandom(uint32_t seed) {
    g_randomState = seed;
}

int Random() {
    // The classic linear congruential generator of the C runtimes: scripts that seed the same
    // way see the same kind of sequence, and it is the same on every machine.
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

} // namespace platform
