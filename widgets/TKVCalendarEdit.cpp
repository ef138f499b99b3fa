#include "widgets/TKVCalendarEdit.h"

#include "core/PersianText.h"
#include "core/Windows1256.h"
#include "widgets/KVSunCalendar.h"
#include "widgets/TKVStringGrid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

TKVCalendarEdit::TKVCalendarEdit(UserMessages *messages, QWidget *parent, Clock clock)
    : QFrame(parent), m_messages(messages),
      m_clock(clock ? std::move(clock) : Clock([] { return QDate::currentDate(); }))
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    // Inside the line edit's frame that paintEvent draws around the button and the text.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    layout->setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
    layout->setSpacing(0);
    // The button at the left edge, the text box the rest, whatever the text direction.
    setLayoutDirection(Qt::LeftToRight);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("Btn"));
    m_button->setIcon(downPicture());
    m_button->setIconSize(QSize(9, 8));
    m_button->setFixedWidth(23);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolTip(QStringLiteral("انتخاب تاریخ از تقویم"));
    connect(m_button, &QToolButton::clicked, this, &TKVCalendarEdit::OnBtnClick);

    m_textEdit = new QLineEdit(this);
    m_textEdit->setObjectName(QStringLiteral("txtDate"));
    m_textEdit->setFrame(false);
    layout->addWidget(m_button);
    layout->addWidget(m_textEdit, 1);
    connect(m_textEdit, &QLineEdit::textChanged, this, &TKVCalendarEdit::DateChange);
    // Alt+Down opens the month view from the keyboard, as in a drop-down list; the frame
    // shows the focus.
    m_textEdit->installEventFilter(this);
    setFocusProxy(m_textEdit);

    const QDate now = m_clock();
    KVSunCalendar::reportClock(m_messages, now);
    SetDate(SolarCalendar::todayFromClock(now));
}

QPixmap TKVCalendarEdit::downPicture()
{
    QImage picture(9, 8, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // Rows 3 to 6 (from 1): 7, 5, 3 and 1 black pixels, centred.
    for (int row = 2, first = 1, last = 7; row <= 5; ++row, ++first, --last) {
        for (int x = first; x <= last; ++x)
            picture.setPixelColor(x, row, Qt::black);
    }
    return QPixmap::fromImage(picture);
}

QString TKVCalendarEdit::GetDate() const
{
    return Windows1256::roundTrip(m_textEdit->text().left(10));
}

void TKVCalendarEdit::SetDate(const QString &value)
{
    m_textEdit->setText(Windows1256::roundTrip(value.left(10)));
}

QString TKVCalendarEdit::typedDate() const
{
    return PersianText::withAsciiDigits(m_textEdit->text());
}

bool TKVCalendarEdit::CorrectDate() const
{
    QString date = typedDate();
    return SolarCalendar(m_messages,
                         SolarCalendar::TextToParts(SolarCalendar::todayFromClock(m_clock())).year)
        .CheckDate(date);
}

void TKVCalendarEdit::paintEvent(QPaintEvent *)
{
    // The frame and base of a line edit, as the fields beside it have.
    QStyleOptionFrame frame;
    frame.initFrom(this); // the focus of the text box, through the focus proxy
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
}

bool TKVCalendarEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textEdit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
                OnBtnClick();
                return true;
            }
        }
    }
    if (watched == m_popup && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (!m_popup->rect().contains(press->position().toPoint())) {
            m_popup->close();
            passPressOn(*press);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// A press outside the open month view closes it and is then meant for what lies under the
// pointer: a field takes the focus and the caret as from any click, a button its press.
void TKVCalendarEdit::passPressOn(const QMouseEvent &press)
{
    const QPoint global = press.globalPosition().toPoint();
    QWidget *target = QApplication::widgetAt(global);
    // The button closes an open view; pressed again it would open another.
    if (!target || target == m_button || !target->isEnabled() || QApplication::activeModalWidget())
        return;
    // Closing the view may hand activation elsewhere; the click is in this window.
    target->activateWindow();
    for (QWidget *focus = target; focus; focus = focus->parentWidget()) {
        if (focus->isEnabled() && (focus->focusPolicy() & Qt::ClickFocus)) {
            focus->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (focus->isWindow())
            break;
    }
    QMouseEvent passed(QEvent::MouseButtonPress, target->mapFromGlobal(press.globalPosition()),
                       press.globalPosition(), press.button(), press.buttons(), press.modifiers(),
                       press.pointingDevice());
    QCoreApplication::sendEvent(target, &passed);
}

void TKVCalendarEdit::placePopup()
{
    // Under the button, wherever the pointer is; kept on the screen: moved up above the
    // field, or left, when it would run off.
    const QPoint below = m_button->mapToGlobal(QPoint(0, m_button->height()));
    QPoint topLeft = below;
    if (const QScreen *screen = QGuiApplication::screenAt(below) ? QGuiApplication::screenAt(below)
                                                                 : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = m_popup->size();
        if (topLeft.x() + size.width() > area.right() + 1)
            topLeft.setX(area.right() + 1 - size.width());
        if (topLeft.y() + size.height() > area.bottom() + 1)
            topLeft.setY(below.y() - m_button->height() - size.height());
        topLeft.setX(qMax(area.left(), topLeft.x()));
        topLeft.setY(qMax(area.top(), topLeft.y()));
    }
    m_popup->move(topLeft);
}

void TKVCalendarEdit::OnBtnClick()
{
    if (m_popup)
        m_popup->close();
    auto *form = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    form->setObjectName(QStringLiteral("frmParent"));
    form->setAttribute(Qt::WA_DeleteOnClose);
    // A press outside is passed on here, not by the platform as well.
    form->setAttribute(Qt::WA_NoMouseReplay);
    form->installEventFilter(this);
    QFont formFont(QStringLiteral("Tahoma"));
    form->setFont(formFont);
    m_popup = form;

    m_monthView = new TKVCalendar(m_messages, false, m_clock(), form);
    m_monthView->move(0, 0);
    m_monthView->setExitOnSelect(false);
    form->setFixedSize(m_monthView->size());
    connect(m_monthView, &KVSunCalendar::clicked, this, &TKVCalendarEdit::SelCalc);
    connect(m_monthView, &KVSunCalendar::doubleClicked, this, &TKVCalendarEdit::ExitCalc);

    const QString typed = typedDate();
    if (typed.size() > 5 && CorrectDate())
        m_monthView->SetDay(typed);
    placePopup();
    form->show();
    m_monthView->grid()->setFocus(Qt::PopupFocusReason);
}

void TKVCalendarEdit::SelCalc()
{
    if (m_monthView)
        m_textEdit->setText(m_monthView->DayOnGrid());
}

void TKVCalendarEdit::ExitCalc()
{
    if (m_popup)
        m_popup->close();
}

void TKVCalendarEdit::SetDBEdit(QLineEdit *Value)
{
    if (m_boundEdit)
        disconnect(m_boundEdit, &QLineEdit::textChanged, this, nullptr);
    m_boundEdit = Value;
    if (m_boundEdit) {
        connect(m_boundEdit, &QLineEdit::textChanged, this, &TKVCalendarEdit::DataChanged);
        if (m_hideBoundEdit)
            m_boundEdit->hide();
    }
}

void TKVCalendarEdit::DataChanged()
{
    m_followingBoundEdit = true;
    m_textEdit->setText(m_boundEdit->text());
    m_followingBoundEdit = false;
}

void TKVCalendarEdit::DateChange()
{
    if (!m_followingBoundEdit && m_boundEdit)
        m_boundEdit->setText(m_textEdit->text());
    Q_EMIT dateChanged(m_textEdit->text());
}
