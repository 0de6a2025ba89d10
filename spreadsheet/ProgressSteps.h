#pragma once

#include <algorithm>
#include <functional>

// A progress bar fed by a long import or export: moves the bar only when its whole-number position
// changes, so a loop over many rows does not repaint on every row.
class ProgressSteps {
  public:
    explicit ProgressSteps(const std::function<void(int)>& move) : move_(move) {}
    void MoveTo(double position) {
        const int value = std::clamp(int(position), 0, 100);
        if (value == last_ || !move_) return;
        last_ = value;
        move_(value);
    }
    void Start() {
        last_ = -1;
        MoveTo(0);
    }

  private:
    const std::function<void(int)>& move_;
    int last_ = -1;
};
