#pragma once

// ConnectionHelpWindow: the help text of conhelp.txt beside the connection settings window.

#include <QWidget>

class ConnectionHelpWindow : public QWidget {
    Q_OBJECT
  public:
    // Placed to the right of the settings window, top edges level.
    explicit ConnectionHelpWindow(QWidget* settingsWindow);

  signals:
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
};

// The whole help text (UTF-8); "" when the file is missing.
QString ReadConnectionHelpText();
