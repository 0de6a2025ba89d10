#pragma once

// The workspace windows (student, teacher, class, finance, plan, sign-in lists): one of each kind per main
// window, brought forward when opened again, and placed centred over the main window.

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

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

// Makes the window one the main window owns: the window manager keeps it above the main window (a click
// on the main window or a menu dialog no longer buries it) and hides it with it, while it stays modeless.
void OwnByMainWindow(QWidget* window);

// How a workspace window of one kind is made again over a main window.
using WorkspaceMaker = std::function<QWidget*(QWidget* mainWindow)>;
// Records an open workspace window with its maker, for ReopenWorkspaceWindows.
void RememberWorkspaceWindow(QWidget* window, WorkspaceMaker maker);
// The open workspace windows of the main window, in the order they were opened.
QList<QWidget*> OpenWorkspaceWindows(QWidget* mainWindow);
// Closes every open workspace window of the main window and opens each one afresh at the same place, so
// that all of them show what the database holds now (after a restore). A window that refuses to close
// stays as it is. Returns the number of windows opened again.
int ReopenWorkspaceWindows(QWidget* mainWindow);

// Creates a workspace window of that kind, owned by the main window, placed and shown.
template <typename Window>
Window* OpenWorkspaceWindow(QWidget* mainWindow, QSize designed) {
    auto* window = new Window(mainWindow);
    if (mainWindow) OwnByMainWindow(window);
    if (designed.isValid()) CentreOverMainWindow(window, mainWindow, designed);
    RememberWorkspaceWindow(
        window, [designed](QWidget* main) { return OpenWorkspaceWindow<Window>(main, designed); });
    window->show();
    return window;
}

// Brings the open window of that kind forward, or creates one and shows it; a window that places itself
// in its constructor gives no designed size.
template <typename Window>
void ShowWorkspaceWindow(QWidget* mainWindow, QSize designed = {}) {
    if (BringOpenForward<Window>(mainWindow)) return;
    OpenWorkspaceWindow<Window>(mainWindow, designed);
}

}  // namespace workspace
