/*
 * Shows a fixed-size borderless picture centred on the primary screen, fading its window opacity
 * in and then out, and closing it, which deletes it, once the lifetime has passed.
 */
#include "widgets/SplashScreen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kFadeMs = 300;
}

SplashScreen::SplashScreen(const QPixmap &picture, int lifetimeMs, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(picture), m_lifetimeMs(lifetimeMs)
{
    setObjectName(QStringLiteral("advsmthsplshscrn1"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // The logical size is used, so a high-density picture takes its intended screen size.
    setFixedSize(m_picture.deviceIndependentSize().toSize());
}

void SplashScreen::open()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Opacity is zero before show, so the window does not flash at full strength.
    setWindowOpacity(0.0);
    show();

    auto *fadeIn = new QPropertyAnimation(this, "windowOpacity", this);
    fadeIn->setDuration(kFadeMs);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);

    // Fade-out starts one fade before the close: with 2000 ms, it runs from 1700 to 2000; a
    // lifetime under 300 starts it at once, from whatever opacity the fade-in has reached.
    QTimer::singleShot(qMax(0, m_lifetimeMs - kFadeMs), this, [this] {
        auto *fadeOut = new QPropertyAnimation(this, "windowOpacity", this);
        fadeOut->setDuration(kFadeMs);
        fadeOut->setStartValue(windowOpacity());
        fadeOut->setEndValue(0.0);
        fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
    });
    QTimer::singleShot(m_lifetimeMs, this, &QWidget::close);
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
