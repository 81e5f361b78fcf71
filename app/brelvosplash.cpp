#include "brelvosplash.h"

#include <chrono>

BrelvoSplash::BrelvoSplash(const QPixmap& pixmap, int seconds)
    : QSplashScreen(pixmap)
    , timer(&BrelvoSplash::timeBomb, seconds, this)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    show();
}

BrelvoSplash::~BrelvoSplash()
{
    if (timer.joinable())
        timer.join();
}

void BrelvoSplash::timeBomb(int seconds, QObject* target)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // deleteLater only posts an event, so it is safe from this thread; the deletion itself
    // runs on the splash's own thread.
    target->deleteLater();
}
