#pragma once

#include <QStyledItemDelegate>

// Shows the figures of a list (amounts, counts, dates, numbers) in the digits the setting
// chooses, and every other text as stored. The model keeps its values: sorting, copying and
// typing to find a row see them as they are.
class FigureDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setPersianDigits(bool on) { m_persianDigits = on; }
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    bool m_persianDigits = false;
};
