#pragma once

// The workspace windows (student, teacher, class, finance, plan, sign-in lists): one of each kind per main
// window, brought forward when opened again, and placed centred over the main window.

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace workspace {

// Shows the window again (restored from a minimised state), on top and active.
void BringForward(QWidget* window);

// The open window of that kind over the main window, or null.
template <typename Window>
Window* OpenWindowOf(QWidget* mainWindow) {
    if (!mainWindow) return nullptr;
    const QList<Window*> open = mainWindow->findChildren<Window*>(Qt::FindDirectChildrenOnly);
    return open.isEmpty() ? nullptr : open.first();
}

// Brings the open window of that kind forward; false when none is open.
template <typename Window>
bool BringOpenForward(QWidget* mainWindow) {
    Window* open = OpenWindowOf<Window>(mainWindow);
    if (open) BringForward(open);
    return open != nullptr;
}

// The main window's frame, or the screen when there is no main window: null when neither is there.
QRect PlacementArea(QWidget* mainWindow);

// Sizes the window to the designed size, shrunk to fit the main window (never below its minimum size),
// and centres it there. With no area to place it in, the window is left as it is and false returned.
bool CentreOverMainWindow(QWidget* window, QWidget* mainWindow, QSize designed);

// Brings the open window of that kind forward, or creates one and shows it; a window that places itself
// in its constructor gives no designed size.
template <typename Window>
void ShowWorkspaceWindow(QWidget* mainWindow, QSize designed = {}) {
    if (BringOpenForward<Window>(mainWindow)) return;
    auto* window = new Window(mainWindow);
    if (designed.isValid()) CentreOverMainWindow(window, mainWindow, designed);
    window->show();
}

}  // namespace workspace
