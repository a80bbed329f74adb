#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

// The best of several runs, in milliseconds: the fairest single figure on a shared machine.
template<typename Work> double bestMs(int runs, Work work)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}
