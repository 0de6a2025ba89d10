/*
 * Supplies the current moment and date through one replaceable clock; while no function is set,
 * system time applies.
 */
#include "Clock.h"

namespace {
std::function<QDateTime()>& TestClock() {
    static std::function<QDateTime()> clock;
    return clock;
}
}  // namespace

QDateTime CurrentMoment() { return TestClock() ? TestClock()() : QDateTime::currentDateTime(); }

QDate CurrentDate() { return CurrentMoment().date(); }

void SetClockForTests(std::function<QDateTime()> clock) { TestClock() = std::move(clock); }
