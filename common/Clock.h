#pragma once

// The program's clock; tests set it to a fixed moment.

#include <QDate>
#include <QDateTime>
#include <functional>

QDateTime CurrentMoment();
QDate CurrentDate();

// Replaces the system clock; nullptr restores it.
void SetClockForTests(std::function<QDateTime()> clock);
