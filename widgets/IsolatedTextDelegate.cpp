/*
 * Each value is first turned into text the standard way and then passed through
 * PersianText::isolated for display only. The popup delegate paints a copy of the style option,
 * with the selection drawn across the decoration and the view's current row marked as focused.
 */
#include "widgets/IsolatedTextDelegate.h"

#include "core/PersianText.h"

#include <QAbstractItemView>
#include <QStyle>

QString IsolatedTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    return PersianText::isolated(QStyledItemDelegate::displayText(value, locale));
}

void IsolatedPopupDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem shown = option;
    shown.showDecorationSelected = true;
    const auto *view = qobject_cast<const QAbstractItemView *>(parent());
    if (view && view->currentIndex() == index)
        shown.state |= QStyle::State_HasFocus;
    IsolatedTextDelegate::paint(painter, shown, index);
}
