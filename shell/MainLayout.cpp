/*
 * Computes rectangles by arithmetic alone and touches no widget; the caller reads the sizes in and
 * applies the result.
 */
#include "MainLayout.h"

#include <cmath>

namespace {

// Positions are worked out in fractions and placed at their whole part.
int WholePart(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

MainLayoutResult LayoutMainWindow(const MainLayoutInput& input) {
    const double w = input.width;
    MainLayoutResult result;
    result.banner = QRect(0, input.banner.top(), input.width, input.banner.height());
    result.version = QRect(WholePart(w / 2 - input.version.width() / 2.0), input.version.top(),
                           input.version.width(), input.version.height());

    // Height 662 gives v 642, a 481, d 111 and b 120.25, so the rows centre at 231.25 and 471.75.
    const int v = input.height - 20;
    const int a = v * 3 / 4;
    const int d = v - a - 50;
    const double b = a / 4.0;

    // Indexes into the button list (图形按钮N is index N-1).
    const std::array<int, 3> firstRow = {0, 1, 4};
    const std::array<int, 4> secondRow = {2, 5, 6, 3};
    auto placeRow = [&](const auto& row, double centreY) {
        const double n = static_cast<double>(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            const QSize size = input.buttons[row[i]];
            // At width 1108 a row of three has centres 277 apart, so buttons 200 wide start at
            // 177, 454 and 731. The row of four divides the width by five instead.
            const double left = w / (n + 1) * static_cast<double>(i + 1) - size.width() / 2.0;
            const double top = centreY - size.height() / 2.0;
            result.buttons[row[i]] = QRect(WholePart(left), WholePart(top), size.width(), size.height());
        }
    };
    placeRow(firstRow, d + b);
    placeRow(secondRow, d + 3 * b);
    return result;
}
