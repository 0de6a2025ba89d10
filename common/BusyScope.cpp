/*
 * Counts nested scopes in one shared depth and reports the outermost begin and end to the
 * observer.
 */
#include "BusyScope.h"

namespace {
BusyObserver* observer = nullptr;
int depth = 0;
}  // namespace

void SetBusyObserver(BusyObserver* newObserver) { observer = newObserver; }

BusyScope::BusyScope() {
    if (depth++ == 0 && observer) observer->BusyBegins();
}

BusyScope::~BusyScope() {
    if (--depth == 0 && observer) observer->BusyEnds();
}
