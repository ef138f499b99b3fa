#include "widgets/RibbonGroup.h"

#include <algorithm>
#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent) : QFrame(parent), m_title(title)
{
    setProperty("ribbonGroup", true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 2, 3, 0);
    outer->setSpacing(0);
    m_items = new QHBoxLayout;
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(1);
    outer->addLayout(m_items, 1);
    auto *caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("groupCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFixedHeight(17);
    outer->addWidget(caption);
}

QString RibbonGroup::title() const
{
    return m_title;
}

namespace {

// Wider than this, a caption of several words is broken: two lines under a 32-pixel icon
// leave room for every command of a page at the window's first size.
constexpr int kOneLineCaptionWidth = 60;

int shownWidth(const QString &text, const QFontMetrics &metrics)
{
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

} // namespace

QString RibbonGroup::wrappedCaption(const QString &caption, const QFontMetrics &metrics)
{
    if (caption.contains(QLatin1Char('\n')) || shownWidth(caption, metrics) <= kOneLineCaptionWidth)
        return caption;
    qsizetype bestBreak = -1;
    int bestWidth = shownWidth(caption, metrics);
    for (qsizetype at = caption.indexOf(QLatin1Char(' ')); at > 0;
         at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        if (at + 1 >= caption.size() || caption.at(at + 1) == QLatin1Char('('))
            continue;
        const int width =
            std::max(shownWidth(caption.left(at), metrics), shownWidth(caption.mid(at + 1), metrics));
        if (width < bestWidth) {
            bestWidth = width;
            bestBreak = at;
        }
    }
    if (bestBreak < 0)
        return caption;
    return caption.left(bestBreak) + QLatin1Char('\n') + caption.mid(bestBreak + 1);
}

QToolButton *RibbonGroup::addLargeButton(QAction *action, const QString &caption)
{
    auto *button = new QToolButton(this);
    action->setIconText(wrappedCaption(caption, button->fontMetrics()));
    button->setDefaultAction(action);
    button->setObjectName(QStringLiteral("btn_") + action->objectName());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setMinimumWidth(44);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setFocusPolicy(Qt::NoFocus);
    m_items->addWidget(button);
    return button;
}

void RibbonGroup::addSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_items->addWidget(line);
}

QWidget *RibbonGroup::addCaptionedWidget(const QString &caption, QWidget *widget, int width)
{
    auto *item = new QWidget(this);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(4, 0, 4, 0);
    column->addStretch();
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(caption, item);
    label->setBuddy(widget);
    widget->setParent(item);
    widget->setFixedWidth(width);
    row->addWidget(label);
    row->addWidget(widget);
    column->addLayout(row);
    column->addStretch();
    m_items->addWidget(item);
    return item;
}

void RibbonGroup::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_items->addWidget(widget);
}

QList<QToolButton *> RibbonGroup::buttons() const
{
    return findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
}

RibbonPage::RibbonPage(QWidget *parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch();
}

RibbonGroup *RibbonPage::addGroup(const QString &title, const QString &objectName)
{
    auto *group = new RibbonGroup(title, this);
    group->setObjectName(objectName);
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}
