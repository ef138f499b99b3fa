#pragma once

#include "widgets/FigureDelegate.h"

// How the archive window's list shows an entry: figures in the chosen digits, a void entry
// faded and struck out, one cut short or without a valid date on a light orange ground.
class ArchiveResultsDelegate : public FigureDelegate
{
    Q_OBJECT
public:
    using FigureDelegate::FigureDelegate;

    // Public so a test sees a cell as the view paints it.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
