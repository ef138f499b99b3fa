/*
 * A date field built from a button with a drawn down arrow and a line edit. The button, or
 * Alt+Down in the box, opens a popup frame holding a month calendar placed under the button, and a
 * click on a day copies it into the box while a double click closes the popup. The text is cut to
 * ten characters and passed through Windows-1256 both ways. When a line edit is bound with
 * SetDBEdit, each box mirrors the other, with InUpdate stopping the copy from echoing back.
 */
#include "TKVCalendarEdit.h"

#include "KVSunCalendar.h"
#include "TKVStringGrid.h"
#include "Windows1256.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

// An empty clock falls back to the system date, so every later m_clock() call has a target.
TKVCalendarEdit::TKVCalendarEdit(UserMessages *messages, QWidget *parent, Clock clock)
    : QFrame(parent), m_messages(messages), m_clock(clock ? std::move(clock) : Clock([] { return QDate::currentDate(); }))
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The button at the left edge, the text box the rest, whatever the text direction.
    setLayoutDirection(Qt::LeftToRight);

    Btn = new QToolButton(this);
    Btn->setObjectName(QStringLiteral("Btn"));
    Btn->setIcon(downPicture());
    Btn->setIconSize(QSize(9, 8));
    Btn->setFixedWidth(23);
    Btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    Btn->setFocusPolicy(Qt::NoFocus);
    Btn->setToolTip(QStringLiteral("انتخاب تاریخ از تقویم"));
    Btn->installEventFilter(this);
    connect(Btn, &QToolButton::clicked, this, &TKVCalendarEdit::OnBtnClick);

    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->setFrame(false);
    layout->addWidget(Btn);
    layout->addWidget(txtDate, 1);
    connect(txtDate, &QLineEdit::textChanged, this, &TKVCalendarEdit::DateChange);
    // Alt+Down opens the month view from the keyboard, as in a drop-down list.
    txtDate->installEventFilter(this);
    setFocusProxy(txtDate);

    // The field starts on today's Solar date, or on the nearest end of the calendar's range when
    // the clock lies outside it.
    SetDate(SolarCalendar::todayFromClock(m_clock()));
}

QPixmap TKVCalendarEdit::downPicture()
{
    // The 9 by 8 size matches the icon size set on the button.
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
    // The round trip stores only what the single-byte file keeps, so Persian digits come back as
    // ASCII digits; for example "۱۴۰۲/۰۱/۰۱" reads as "1402/01/01".
    return Windows1256::roundTrip(txtDate->text().left(10));
}

void TKVCalendarEdit::SetDate(const QString &value)
{
    txtDate->setText(Windows1256::roundTrip(value.left(10)));
}

bool TKVCalendarEdit::CorrectDate() const
{
    QString date = txtDate->text();
    // Two-digit years are read near today's Solar year. The check works on a copy, so nothing
    // CheckDate does to it reaches the box, and a failure is shown through m_messages.
    return SolarCalendar(m_messages, SolarCalendar::TextToParts(SolarCalendar::todayFromClock(m_clock())).year)
        .CheckDate(date);
}

bool TKVCalendarEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Btn && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        // FOfsetX is how far the press lies from the button's left edge, and FOfsetY how far it
        // lies above the bottom edge. With a button 22 high pressed at y 5, FOfsetY is 17, so
        // placePopup puts the popup's top at mouse.y + 17, the button's bottom.
        FOfsetX = pos.x();
        FOfsetY = Btn->height() - pos.y();
    }
    if (watched == txtDate && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) {
            // This acts as if the button's top-left corner were pressed, moving the cursor there
            // because placePopup works from QCursor::pos(); returning true stops the box from
            // handling the key.
            FOfsetX = 0;
            FOfsetY = Btn->height();
            QCursor::setPos(Btn->mapToGlobal(QPoint(0, 0)));
            OnBtnClick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TKVCalendarEdit::placePopup(const QPoint &mouse)
{
    // If the screen lookup finds no screen and there is no primary screen, the popup stays at this
    // unclamped point.
    QPoint topLeft(mouse.x() - FOfsetX, mouse.y() + FOfsetY);
    // Kept on the screen: moved up above the field, or left, when it would run off.
    if (const QScreen *screen = QGuiApplication::screenAt(mouse) ? QGuiApplication::screenAt(mouse)
                                                                   : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size = frmParent->size();
        // QRect's right() and bottom() are inclusive, hence the + 1.
        if (topLeft.x() + size.width() > area.right() + 1)
            topLeft.setX(area.right() + 1 - size.width());
        if (topLeft.y() + size.height() > area.bottom() + 1)
            topLeft.setY(mouse.y() - (Btn->height() - FOfsetY) - size.height());
        // These run last, so a popup larger than the screen keeps its top-left corner visible.
        topLeft.setX(qMax(area.left(), topLeft.x()));
        topLeft.setY(qMax(area.top(), topLeft.y()));
    }
    frmParent->move(topLeft);
}

void TKVCalendarEdit::OnBtnClick()
{
    // Only one popup exists at a time; closing it deletes it through WA_DeleteOnClose.
    if (frmParent)
        frmParent->close();
    auto *form = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    form->setObjectName(QStringLiteral("frmParent"));
    form->setAttribute(Qt::WA_DeleteOnClose);
    QFont formFont(QStringLiteral("Tahoma"));
    form->setFont(formFont);
    frmParent = form;

    // As a child of the form, the calendar is deleted with the popup.
    KVCalc = new TKVCalendar(m_messages, false, m_clock(), form);
    KVCalc->move(0, 0);
    KVCalc->setExitOnSelect(false);
    form->setFixedSize(KVCalc->size());
    connect(KVCalc, &KVSunCalendar::clicked, this, &TKVCalendarEdit::SelCalc);
    connect(KVCalc, &KVSunCalendar::doubleClicked, this, &TKVCalendarEdit::ExitCalc);

    // Text longer than five characters is checked, and a bad date shows its message before the
    // popup opens; shorter text skips the check.
    if (GetDate().size() > 5 && CorrectDate())
        KVCalc->SetDay(GetDate());
    placePopup(QCursor::pos());
    form->show();
    // Focus goes to the grid so the keyboard works in the popup at once.
    KVCalc->grid()->setFocus(Qt::PopupFocusReason);
}

void TKVCalendarEdit::SelCalc()
{
    // Setting the text fires DateChange, which updates the bound field and emits dateChanged.
    if (KVCalc)
        txtDate->setText(KVCalc->DayOnGrid());
}

void TKVCalendarEdit::ExitCalc()
{
    if (frmParent)
        frmParent->close();
}

void TKVCalendarEdit::SetDBEdit(QLineEdit *Value)
{
    // The old field stops driving this one before the new one is connected.
    if (FDBEdit)
        disconnect(FDBEdit, &QLineEdit::textChanged, this, nullptr);
    FDBEdit = Value;
    if (FDBEdit) {
        connect(FDBEdit, &QLineEdit::textChanged, this, &TKVCalendarEdit::DataChanged);
        if (FDBEditHide)
            FDBEdit->hide();
    }
}

void TKVCalendarEdit::DataChanged()
{
    // Without the flag, DateChange would write the same text back into FDBEdit.
    InUpdate = true;
    txtDate->setText(FDBEdit->text());
    InUpdate = false;
}

void TKVCalendarEdit::DateChange()
{
    if (!InUpdate && FDBEdit)
        FDBEdit->setText(txtDate->text());
    // This is emitted for every change, whether from typing, the calendar or the bound field.
    Q_EMIT dateChanged(txtDate->text());
}
