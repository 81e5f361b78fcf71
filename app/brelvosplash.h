#pragma once

#include <QSplashScreen>

#include <thread>

class QPainter;
class QScreen;

// The splash screen of the start: the picture with the version string in its top-left corner
// and a one-pixel black frame. It shows itself when made and asks for its own deletion a
// number of seconds later, from a thread of its own, so nobody has to keep a pointer to it.
class BrelvoSplash final : public QSplashScreen
{
    Q_OBJECT
public:
    // Shows pixmap, staying on top, and deletes itself about `seconds` seconds later (at once
    // for 0 or less). Make it on the heap, keep no pointer to it and never delete it: the
    // timer thread calls deleteLater on it and must find it alive.
    BrelvoSplash(const QPixmap& pixmap, int seconds);
    // The same on the given screen.
    BrelvoSplash(QScreen* screen, const QPixmap& pixmap, int seconds);
    // Waits for the timer thread, which has ended or is ending.
    ~BrelvoSplash() override;

    // The timer thread's body: sleeps `seconds` whole seconds when that is above 0, then asks
    // for target's deferred deletion. Touches target only through deleteLater.
    static void timeBomb(int seconds, QObject* target);

protected:
    // QSplashScreen's own contents, then the version string (white, on one line, cut off
    // rather than wrapped) inside a margin of half the font's height, then the frame.
    void drawContents(QPainter* painter) override;

private:
    std::thread m_timer;
};
