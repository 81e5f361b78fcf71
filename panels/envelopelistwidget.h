#pragma once

#include <QWidget>

// The envelope tree view. For now it only takes the idle tick, on which the envelope watchdog
// alerts will run.
class EnvelopeListView final : public QWidget
{
    Q_OBJECT
public:
    explicit EnvelopeListView(QWidget* parent = nullptr);

public slots:
    // Runs on every idle tick, after the main window's own tick.
    void doIdleAction();
};

// The envelope panel of the list area: its title, its view and its help button.
class EnvelopeListWidget final : public QWidget
{
    Q_OBJECT
public:
    explicit EnvelopeListWidget(QWidget* parent = nullptr);

    EnvelopeListView* view = nullptr; // child of the panel

signals:
    // The panel's help button was pressed; the main window opens the panel's help page.
    void helpRequested();
};
