#pragma once

#include <QSplashScreen>

#include <thread>

// The splash screen of the start. It shows itself when made and asks for its own deletion a
// number of seconds later, from a thread of its own, so nobody has to keep a pointer to it.
class BrelvoSplash final : public QSplashScreen
{
    Q_OBJECT
public:
    // Shows pixmap, staying on top, and deletes itself about seconds seconds later (at once
    // for 0 or less). Make it on the heap.
    BrelvoSplash(const QPixmap& pixmap, int seconds);
    // Waits for the timer thread, which has ended or is ending.
    ~BrelvoSplash() override;

    // The timer thread's body: sleeps seconds whole seconds when that is above 0, then asks
    // for target's deferred deletion.
    static void timeBomb(int seconds, QObject* target);

private:
    std::thread timer;
};
