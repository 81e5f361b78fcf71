#include "brelvosplash.h"

#include "version.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <chrono>

using namespace Qt::StringLiterals;

BrelvoSplash::BrelvoSplash(const QPixmap& pixmap, int seconds)
    : QSplashScreen(pixmap)
    , m_timer(&BrelvoSplash::timeBomb, seconds, this)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    show();
}

BrelvoSplash::BrelvoSplash(QScreen* screen, const QPixmap& pixmap, int seconds)
    : QSplashScreen(screen, pixmap)
    , m_timer(&BrelvoSplash::timeBomb, seconds, this)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    show();
}

BrelvoSplash::~BrelvoSplash()
{
    if (m_timer.joinable())
        m_timer.join();
}

void BrelvoSplash::timeBomb(int seconds, QObject* target)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // deleteLater only posts an event, so it is safe from this thread; the deletion itself
    // runs on the splash's own thread.
    target->deleteLater();
}

void BrelvoSplash::drawContents(QPainter* painter)
{
    QSplashScreen::drawContents(painter);
    painter->setRenderHint(QPainter::Antialiasing);

    QFont font(u"Arial"_s, 10, QFont::Medium, false);
    painter->setFont(font);
    const QFontMetrics metrics(painter->font());
    const int margin = int((metrics.ascent() + metrics.descent()) * 0.5);

    painter->setPen(Qt::white);
    painter->drawText(QRect(margin, margin, width() - 2 * margin, height() - 2 * margin),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, getVersionString());

    QPen frame(Qt::black);
    frame.setWidth(0);
    frame.setStyle(Qt::SolidLine);
    painter->setPen(frame);
    painter->setBrush(Qt::transparent);
    // The frame lies on whole pixels: smoothing would only turn its edges and corners grey,
    // and a line on the widget's edge would fall half outside it.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawRect(QRect(0, 0, width() - 1, height() - 1));
}
