#include "widgets/RibbonGroup.h"

#include <QAction>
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

QToolButton *RibbonGroup::addLargeButton(QAction *action, const QString &caption)
{
    auto *button = new QToolButton(this);
    action->setIconText(caption);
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
