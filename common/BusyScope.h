#pragma once

// Logic that may run long on the GUI thread (balance and hour recomputations) marks the span with a
// BusyScope and knows nothing of windows: the program installs an observer that shows its notice
// (InstallBusyNotices in BusyNoticeWindow.h); without one, nothing is shown.

class BusyObserver {
  public:
    virtual ~BusyObserver() = default;
    // The outermost scope begins or ends; nested scopes are not reported.
    virtual void BusyBegins() = 0;
    virtual void BusyEnds() = 0;
};

// The observer that hears every scope from now on (nullptr: none). The caller keeps it alive.
void SetBusyObserver(BusyObserver* observer);

class BusyScope {
  public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
