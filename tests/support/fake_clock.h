// A settable millisecond clock installed in place of the platform clock while the object lives; a wait
// moves it on by the time waited.
#pragma once

namespace drovane::test {

class FakeClock {
public:
    explicit FakeClock(unsigned int start = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void set(unsigned int now);
    void advance(unsigned int ms);
    unsigned int now() const;
};

} // namespace drovane::test
