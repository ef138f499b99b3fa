#include "widgets/TKVImageBtn.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// An empty or zero-sized picture would shrink the button to nothing, so states that only
// have such a picture are skipped.
bool usable(const QPixmap &picture)
{
    return !picture.isNull() && picture.width() > 0 && picture.height() > 0;
}

} // namespace

TKVPictures::TKVPictures(QObject *parent) : QObject(parent) {}

void TKVPictures::setPicEnter(const QPixmap &picture)
{
    m_enter = picture;
    Q_EMIT changed();
}

void TKVPictures::setPicClicked1(const QPixmap &picture)
{
    m_clicked1 = picture;
    Q_EMIT changed();
}

void TKVPictures::setPicClicked2(const QPixmap &picture)
{
    m_clicked2 = picture;
    Q_EMIT changed();
}

void TKVPictures::setPicDown(const QPixmap &picture)
{
    m_down = picture;
    Q_EMIT changed();
}

TKVImageBtn::TKVImageBtn(QWidget *parent)
    : QWidget(parent), m_pictures(new TKVPictures(this)),
      m_hintColor(QToolTip::palette().color(QPalette::ToolTipBase))
{
    setFocusPolicy(Qt::NoFocus);
    display(m_displayed);
    connect(m_pictures, &TKVPictures::changed, this, &TKVImageBtn::PicturesChanged);
}

TKVImageBtn::~TKVImageBtn()
{
    // Closing a window under the mouse need not send a leave first; the tool tips of the
    // rest of the program must not keep this button's colour.
    if (m_over)
        setToolTipBase(m_savedHintColor);
}

void TKVImageBtn::setHintColor(const QColor &color)
{
    m_hintColor = color;
}

void TKVImageBtn::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    display(m_picture);
}

void TKVImageBtn::setState(TPicState state)
{
    changeState(state);
}

QSize TKVImageBtn::sizeHint() const
{
    return m_displayed.deviceIndependentSize().toSize();
}

void TKVImageBtn::enterEvent(QEnterEvent *event)
{
    // A second enter without a leave must not take our own colour for the program's one.
    if (!m_over) {
        m_savedHintColor = QToolTip::palette().color(QPalette::ToolTipBase);
        setToolTipBase(m_hintColor);
        changeState(TPicState::stEntered);
        m_over = true;
    }
    QWidget::enterEvent(event);
    Q_EMIT mouseEntered();
}

void TKVImageBtn::leaveEvent(QEvent *event)
{
    if (m_over) {
        setToolTipBase(m_savedHintColor);
        settleState();
        m_over = false;
    }
    QWidget::leaveEvent(event);
    Q_EMIT mouseLeft();
}

void TKVImageBtn::mousePressEvent(QMouseEvent *event)
{
    m_pressButton = event->button();
    changeState(TPicState::stDown);
    event->accept();
}

void TKVImageBtn::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    // The click is reported before the button settles back, so handlers still see it down.
    if (event->button() == Qt::LeftButton && m_pressButton == Qt::LeftButton && rect().contains(pos)) {
        Q_EMIT clicked();
        m_clickCount = 1;
        settleState();
    }
    if (m_state == TPicState::stClicked1 || m_state == TPicState::stClicked2)
        return;
    // The edge row and column count as outside: the hover picture only while truly over it.
    if (pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height()) {
        changeState(TPicState::stEntered);
        if (m_state == TPicState::stEntered)
            return;
    }
    settleState();
}

void TKVImageBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_displayed);
}

void TKVImageBtn::changeState(TPicState state)
{
    const QPixmap picture = pictureFor(state);
    if (usable(picture)) {
        display(picture);
        m_state = state;
        if (state == TPicState::stDefault)
            m_clickCount = 0;
        else if (state == TPicState::stClicked1)
            m_clickCount = 1;
    }
    // Sent even when the state stayed, so listeners can refresh after every request.
    Q_EMIT stateChanged();
}

// Where the button rests with no mouse button down: clicked once if it has a picture for
// that, otherwise back to the default.
void TKVImageBtn::settleState()
{
    if (m_clickCount == 1) {
        changeState(TPicState::stClicked1);
        if (m_state != TPicState::stClicked1) {
            m_clickCount = 0;
            changeState(TPicState::stDefault);
        }
    } else {
        changeState(TPicState::stDefault);
        m_clickCount = 0;
    }
}

void TKVImageBtn::PicturesChanged()
{
    changeState(m_state);
}

QPixmap TKVImageBtn::pictureFor(TPicState state) const
{
    switch (state) {
    case TPicState::stDefault:
        return m_picture;
    case TPicState::stEntered:
        return m_pictures->PicEnter();
    case TPicState::stClicked1:
        return m_pictures->PicClicked1();
    case TPicState::stClicked2:
        return m_pictures->PicClicked2();
    case TPicState::stDown:
        return m_pictures->PicDown();
    }
    return {};
}

void TKVImageBtn::display(const QPixmap &picture)
{
    m_displayed = picture;
    setFixedSize(m_displayed.deviceIndependentSize().toSize());
    update();
}

void TKVImageBtn::setToolTipBase(const QColor &color)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, color);
    QToolTip::setPalette(palette);
}
