// Fake clock for tests.
#include "support/fake_clock.h"

#include "compat.h"

namespace drovane::test {

namespace {

unsigned int fake_now = 0;

unsigned int read_fake()
{
    return fake_now;
}

} // namespace

FakeClock::FakeClock(unsigned int start)
{
    fake_now = start;
    compat_set_time_source(read_fake);
}

FakeClock::~FakeClock()
{
    compat_set_time_source(nullptr);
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
