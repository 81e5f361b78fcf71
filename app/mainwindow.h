#pragma once

#include <QMainWindow>

class QTimer;

// The program's one top-level window. For now it only sizes itself and runs the idle timer;
// the document, panels, menus and file commands come later.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    // Sets mainWindow to the window being made.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The one main window of the process, set by the constructor and never cleared.
    static MainWindow* mainWindow;

    // Sizes the window to 80 % of the first screen, centred. Called once, right after
    // construction.
    void init();

public slots:
    // One tick of the idle timer.
    void doIdleAction();
    // Makes and starts the repeating 250 ms idle timer; a second call does nothing.
    void startIdleAction();

private:
    QTimer* idleTimer = nullptr; // child of the window; null until startIdleAction
};
