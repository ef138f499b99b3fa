#pragma once

#include <QKeySequence>
#include <QPushButton>
#include <QTreeView>

class QToolButton;

// The controls of the warehouse window that are its own.

// The goods list of the warehouse window: reports which mouse button went down on it after
// the press has selected the item under the mouse.
class GoodsList : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

Q_SIGNALS:
    void pressed(Qt::MouseButton button);
    void released();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The confirm button: flat, with a focus frame all the same.
class ConfirmButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The up-down control of the order count: one stop in the focus chain, framed when it has
// the focus; its arrows never take the focus themselves.
class CountStepper : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

namespace WarehouseControls {

QPixmap makerLogo();
// The hint with the key that presses the button, set apart so that it reads left to right.
QString hintWithKey(const QString &hint, const QKeySequence &key);
// An icon-only button: the caption carries its key letter, the hint names the key.
QToolButton *toolButton(const QString &name, const QString &icon, const QString &caption, const QString &hint,
                        QWidget *parent);
// A frame round the control that has the focus, drawn by the style even where the control
// itself shows none (a flat button, bare arrows).
void paintFocusFrame(QWidget *widget);

} // namespace WarehouseControls
