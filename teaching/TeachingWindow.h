#pragma once

// What the plan, sign-in and review windows share: named controls, the grid fill over a list query,
// and the opening of a workspace window (one per main window, centred in it).

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <functional>

class Connection;
class ListGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Recordset;

namespace teachingui {

Connection* MainConnection();

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent);
QLineEdit* MakeEditBox(const QString& name, const QString& text, QWidget* parent);
QComboBox* MakeCombo(const QString& name, QWidget* parent);
QGroupBox* MakeGroup(const QString& name, const QString& title, QWidget* parent);
ListGrid* MakeGrid(const QString& name, QWidget* parent);
QLabel* MakeLabel(const QString& text, QWidget* parent);

// Fills the grid from the query (no check column, no totals); a failed query leaves it empty.
bool FillGrid(ListGrid& grid, const std::function<bool(Recordset&)>& query);

// Column widths in order; a negative entry keeps the filler's width.
void SetColumnWidths(ListGrid& grid, std::initializer_list<int> widths);

// Raises the open window of that kind, or creates one centred in the main window with the given size.
template <typename Window>
void OpenWorkspace(QWidget* mainWindow, QSize designed) {
    const QList<Window*> open =
        mainWindow ? mainWindow->findChildren<Window*>(Qt::FindDirectChildrenOnly) : QList<Window*>();
    if (!open.isEmpty()) {
        open.first()->showNormal();
        open.first()->raise();
        open.first()->activateWindow();
        return;
    }
    auto* window = new Window(mainWindow);
    QRect area = mainWindow ? mainWindow->geometry() : QRect();
    if (!area.isValid() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.isValid()) {
        const QSize size(std::clamp(area.width() - 24, window->minimumWidth(), designed.width()),
                         std::clamp(area.height() - 40, window->minimumHeight(), designed.height()));
        window->resize(size);
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window->show();
}

}  // namespace teachingui
