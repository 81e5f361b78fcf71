#include "mainwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

MainWindow* MainWindow::mainWindow = nullptr;

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    mainWindow = this;
    setWindowIcon(QIcon(u":/Images/appico.png"_s));
}

MainWindow::~MainWindow() = default;

void MainWindow::init()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QRect screen = screens.first()->geometry();
    const int w = screen.width();
    const int h = screen.height();
    const int width = (8 * w) / 10;
    const int height = (8 * h) / 10;
    resize(width, height);
    move((w - width) / 2, (h - height) / 2);
}

void MainWindow::doIdleAction() {}

void MainWindow::startIdleAction()
{
    if (idleTimer)
        return;
    idleTimer = new QTimer(this);
    idleTimer->start(250);
    connect(idleTimer, &QTimer::timeout, this, &MainWindow::doIdleAction);
}
