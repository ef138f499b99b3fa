/*
 * Lets the base delegate format the value, then shows its figures in the chosen digits.
 */
#include "widgets/FigureDelegate.h"

#include "core/PersianText.h"

QString FigureDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    return PersianText::shownFigure(QStyledItemDelegate::displayText(value, locale), m_persianDigits);
}
