#pragma once

#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

// A borderless picture shown on top in the middle of the screen while the program starts.
// It fades in, fades out and closes itself a fixed time after it opened.
class SplashScreen : public QWidget
{
    Q_OBJECT
public:
    SplashScreen(const QPixmap &picture, int lifetimeMs, QWidget *parent = nullptr);

    void open();
    int lifetime() const { return m_lifetimeMs; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    int m_lifetimeMs;
};
