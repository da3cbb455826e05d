// Fake clock for tests.
#include "support/fake_clock.h"

#include "platform.h"

namespace drovane::test {

namespace {

unsigned int fake_now = 0;

uint32_t read_fake()
{
    return fake_now;
}

// Waits let the time pass at once.
void pass_fake(uint32_t ms)
{
    fake_now += ms;
}

} // namespace

FakeClock::FakeClock(unsigned int start)
{
    fake_now = start;
    platform_set_clock(read_fake, pass_fake);
}

FakeClock::~FakeClock()
{
    platform_set_clock(nullptr, nullptr);
}

void FakeClock::set(unsigned int now)
{
    fake_now = now;
}

void FakeClock::advance(unsigned int ms)
{
    fake_now += ms;
}

unsigned int FakeClock::now() const
{
    return fake_now;
}

} // namespace drovane::test
