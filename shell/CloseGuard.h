#pragma once

// The close guard of the start-up windows (LoginWindow, ConnectionSettingsWindow). A close request from
// the title bar, the window manager or the keyboard is ignored, and Esc does not reject the dialog, so
// the windows end only through their own commands. Alt+F4 pressed in the window ends the program: the
// window finishes with ChainResult::EndProgram and the start-up chain returns false; so does a close
// request that arrives while Alt is held (a window manager that takes Alt+F4 for itself). Nothing is
// registered outside the window, so Alt+F4 in other programs is left alone.

#include <QObject>
#include <QPoint>

class QDialog;
class QLabel;
class QWidget;

// How a window of the start-up chain ended; the value is the dialog's result code.
enum class ChainResult : int {
    EndProgram = 0,    // cancel confirmed or Alt+F4: the program ends
    LoggedIn = 1,      // LoginWindow: a user logged in
    OpenSettings = 2,  // LoginWindow: go to the connection settings
    Connected = 3,     // ConnectionSettingsWindow: the database is open
};

class CloseGuard : public QObject {
    Q_OBJECT
  public:
    // Takes the window's close button away and watches its events. hintLabel (标签1) tells how to end
    // the program now that the window has no close button.
    CloseGuard(QDialog* window, QLabel* hintLabel);

    // The window's own way out: finishes the dialog with result.
    void Finish(ChainResult result);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QDialog* window_;
    bool finishing_ = false;
};

// The result a finished start-up window gave.
ChainResult ChainResultOf(int dialogResult);

// A window without a title bar is moved by dragging its background with the left mouse button.
class WindowDragger : public QObject {
    Q_OBJECT
  public:
    explicit WindowDragger(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_;
    QPoint offset_;
    bool dragging_ = false;
};
