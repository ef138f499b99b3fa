#include "app/WarehouseControls.h"

#include "core/PersianText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

namespace WarehouseControls {

// The maker's logo for the top row: the program's picture and the maker's name.
QPixmap makerLogo()
{
    QPixmap logo(100, 30);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(QRect(70, 0, 30, 30), QPixmap(QStringLiteral(":/icons/app-32.png")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(8, 55, 114));
    painter.drawText(QRect(0, 0, 68, 30), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Quarnel"));
    return logo;
}

// The hint with the key that presses the button, set apart so that it reads left to right.
QString hintWithKey(const QString &hint, const QKeySequence &key)
{
    return QStringLiteral("%1 (%2)").arg(hint, PersianText::isolated(key.toString(QKeySequence::NativeText)));
}

// An icon-only button: the caption carries its key letter, the hint names the key.
QToolButton *toolButton(const QString &name, const QString &icon, const QString &caption, const QString &hint,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setText(caption);
    button->setToolTip(hintWithKey(hint, QKeySequence::mnemonic(caption)));
    return button;
}

// A frame round the control that has the focus, drawn by the style even where the control
// itself shows none (a flat button, the bare up-down arrows).
void paintFocusFrame(QWidget *widget)
{
    if (!widget->hasFocus())
        return;
    QStylePainter painter(widget);
    QStyleOptionFocusRect option;
    option.initFrom(widget);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.backgroundColor = widget->palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace WarehouseControls

void ConfirmButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    WarehouseControls::paintFocusFrame(this);
}

void CountStepper::paintEvent(QPaintEvent *)
{
    WarehouseControls::paintFocusFrame(this);
}

void GoodsList::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    Q_EMIT pressed(event->button());
}

// Quick clicks arrive in pairs, the second as a double-click: each is a press all the same.
void GoodsList::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void GoodsList::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    Q_EMIT released();
}
