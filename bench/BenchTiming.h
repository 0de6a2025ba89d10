#pragma once

// Timing of in-process work for the benchmarks: each run's milliseconds, sorted.

#include <QElapsedTimer>
#include <QVector>
#include <algorithm>
#include <type_traits>

// Runs f the given number of times (f(run) when it takes the run's index) and returns the sorted times.
template <typename F>
QVector<double> TimedRuns(int times, F&& f) {
    QVector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer t;
        t.start();
        if constexpr (std::is_invocable_v<F, int>)
            f(i);
        else
            f();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

inline double MedianOf(const QVector<double>& sorted) { return sorted[sorted.size() / 2]; }
