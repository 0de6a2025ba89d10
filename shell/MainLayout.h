#pragma once

// Where the main window's banner, version label and seven workspace buttons stand for a window size.

#include <QRect>
#include <QSize>
#include <array>

struct MainLayoutInput {
    int width = 0;                 // W: the window's current width
    int height = 0;                // H: the window's current height
    QRect banner;                  // 透明标签1 as it stands; its top and height are kept
    QRect version;                 // 透明标签2 as it stands; its top and size are kept
    std::array<QSize, 7> buttons;  // 图形按钮1..图形按钮7
};

struct MainLayoutResult {
    QRect banner;
    QRect version;
    std::array<QRect, 7> buttons;  // 图形按钮1..图形按钮7
};

// First row 图形按钮1, 2, 5; second row 3, 6, 7, 4. Each button's centre sits at the i-th (n+1)-th part
// of the width; the rows sit at one and three quarters of the lower three quarters of the height.
MainLayoutResult LayoutMainWindow(const MainLayoutInput& input);

// The buttons' indexes (图形按钮N is N-1) as they stand on the screen: the first row, then the second.
inline constexpr std::array<int, 7> kButtonScreenOrder = {0, 1, 4, 2, 5, 6, 3};
