#pragma once

#include "calendar/SolarCalendar.h"
#include "widgets/KVSunCalendar.h"

#include <functional>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

class QToolButton;
class UserMessages;

// The date field: a one-line text box with a drop-down button that opens a month view
// under it. Clicking a day writes its date; a double-click or a click elsewhere closes the
// view. The value is a short single-byte text of at most ten characters.
class TKVCalendarEdit : public QFrame
{
    Q_OBJECT
public:
    using Clock = std::function<QDate()>;

    explicit TKVCalendarEdit(UserMessages *messages, QWidget *parent = nullptr, Clock clock = {});

    // The first ten characters of the text, as a single-byte Windows-1256 field keeps them.
    QString GetDate() const;
    void SetDate(const QString &value);
    bool CorrectDate() const;

    // A plain edit that follows the text and that the text follows; none by default.
    void SetDBEdit(QLineEdit *Value);
    QLineEdit *DBEdit() const { return m_boundEdit; }
    bool DBEditHide() const { return m_hideBoundEdit; }
    void setDBEditHide(bool hide) { m_hideBoundEdit = hide; }

    QLineEdit *lineEdit() const { return m_textEdit; }
    QToolButton *button() const { return m_button; }
    QWidget *popup() const { return m_popup; }
    TKVCalendar *calendar() const { return m_monthView; }

    // The button's picture: a black triangle pointing down, 9 by 8 pixels.
    static QPixmap downPicture();

    void OnBtnClick();
    void SelCalc();
    void ExitCalc();

Q_SIGNALS:
    void dateChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void DateChange();
    void DataChanged();
    void placePopup();
    // The text as the month view reads it: Persian and Arabic-Indic digits as ASCII ones.
    QString typedDate() const;
    void passPressOn(const QMouseEvent &press);

    UserMessages *m_messages;
    Clock m_clock;
    QToolButton *m_button;
    QLineEdit *m_textEdit;
    QPointer<QLineEdit> m_boundEdit;
    QPointer<TKVCalendar> m_monthView;
    QPointer<QWidget> m_popup;
    bool m_hideBoundEdit = true;
    bool m_followingBoundEdit = false;
};
