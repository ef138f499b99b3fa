#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

enum class TPicState { stDefault, stEntered, stClicked1, stClicked2, stDown };

// The pictures an image button shows besides its default one, one per state. Any change is
// announced so the button can show a new picture for the state it is in straight away.
class TKVPictures : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QPixmap PicEnter READ PicEnter WRITE setPicEnter NOTIFY changed)
    Q_PROPERTY(QPixmap PicClicked1 READ PicClicked1 WRITE setPicClicked1 NOTIFY changed)
    Q_PROPERTY(QPixmap PicClicked2 READ PicClicked2 WRITE setPicClicked2 NOTIFY changed)
    Q_PROPERTY(QPixmap PicDown READ PicDown WRITE setPicDown NOTIFY changed)
public:
    explicit TKVPictures(QObject *parent = nullptr);

    QPixmap PicEnter() const { return m_enter; }
    QPixmap PicClicked1() const { return m_clicked1; }
    QPixmap PicClicked2() const { return m_clicked2; }
    QPixmap PicDown() const { return m_down; }

    void setPicEnter(const QPixmap &picture);
    void setPicClicked1(const QPixmap &picture);
    void setPicClicked2(const QPixmap &picture);
    void setPicDown(const QPixmap &picture);

Q_SIGNALS:
    void changed();

private:
    QPixmap m_enter;
    QPixmap m_clicked1;
    QPixmap m_clicked2;
    QPixmap m_down;
};

// A button drawn only from pictures: no caption, no frame, never takes the keyboard focus.
// It is exactly as big as the picture it shows. A state without a usable picture is never
// entered, so the button keeps showing what it showed before. While the mouse is over it the
// application's tool tips take the button's hint colour.
class TKVImageBtn : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor HintColor READ HintColor WRITE setHintColor)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
public:
    explicit TKVImageBtn(QWidget *parent = nullptr);
    ~TKVImageBtn() override;

    QColor HintColor() const { return m_hintColor; }
    void setHintColor(const QColor &color);

    TKVPictures *Pictures() const { return m_pictures; }

    // The default picture. Setting it also puts it on display, whatever the state.
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

    TPicState State() const { return m_state; }
    void setState(TPicState state);

    QPixmap displayed() const { return m_displayed; }
    int clickCount() const { return m_clickCount; }
    bool isOver() const { return m_over; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();
    void mouseEntered();
    void mouseLeft();
    void stateChanged();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void changeState(TPicState state);
    void settleState();
    void PicturesChanged();
    QPixmap pictureFor(TPicState state) const;
    void display(const QPixmap &picture);
    static void setToolTipBase(const QColor &color);

    TKVPictures *m_pictures;
    QPixmap m_picture;
    QPixmap m_displayed;
    QColor m_hintColor;
    QColor m_savedHintColor;
    TPicState m_state = TPicState::stDefault;
    int m_clickCount = 0;
    bool m_over = false;
    Qt::MouseButton m_pressButton = Qt::NoButton;
};
