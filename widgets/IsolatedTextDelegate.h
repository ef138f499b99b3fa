#pragma once

#include <QStyledItemDelegate>

// Shows each cell's text as a run of its own, in the direction of its first letter, so that
// a Latin name in a right-to-left list reads as typed («50% off shop», not «off shop 50%»).
// The model's text stays as stored: copying, sorting and typing to find a row see it as is.
class IsolatedTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// The same for a completer's popup, which also shows the row under the keys as the current
// one while the focus stays in the field being completed.
class IsolatedPopupDelegate : public IsolatedTextDelegate
{
    Q_OBJECT
public:
    using IsolatedTextDelegate::IsolatedTextDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
