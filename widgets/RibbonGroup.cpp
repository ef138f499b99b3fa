#include "widgets/RibbonGroup.h"

#include <algorithm>
#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RibbonGroup::RibbonGroup(const QString &title, QWidget *parent) : QFrame(parent), m_title(title)
{
    setProperty("ribbonGroup", true);
    auto *outer = new QVBoxLayout(this);
    // Tight margins leave a two-line caption its room under the icon.
    outer->setContentsMargins(1, 0, 1, 0);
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
constexpr int kOneLineCaptionWidth = 50;

int shownWidth(const QString &text, const QFontMetrics &metrics)
{
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

} // namespace

QString RibbonGroup::wrappedCaption(const QString &caption, const QFontMetrics &metrics)
{
    if (caption.contains(QLatin1Char('\n')) || shownWidth(caption, metrics) <= kOneLineCaptionWidth)
        return caption;
    // A break goes at a space (which it takes the place of) or before the accelerator's
    // bracket, wherever it makes the longer line shortest.
    QString best = caption;
    int bestWidth = shownWidth(caption, metrics);
    for (qsizetype at = 1; at + 1 < caption.size(); ++at) {
        const bool space = caption.at(at) == QLatin1Char(' ') && caption.at(at + 1) != QLatin1Char('(');
        const bool bracket = caption.at(at) == QLatin1Char('(') && caption.at(at - 1) != QLatin1Char(' ');
        if (!space && !bracket)
            continue;
        const QString first = caption.left(at);
        const QString second = caption.mid(space ? at + 1 : at);
        const int width = std::max(shownWidth(first, metrics), shownWidth(second, metrics));
        if (width < bestWidth) {
            bestWidth = width;
            best = first + QLatin1Char('\n') + second;
        }
    }
    return best;
}

QToolButton *RibbonGroup::addLargeButton(QAction *action, const QString &caption)
{
    auto *button = new QToolButton(this);
    button->setProperty("ribbonCaption", caption);
    action->setIconText(wrappedCaption(caption, button->fontMetrics()));
    button->setDefaultAction(action);
    button->setObjectName(QStringLiteral("btn_") + action->objectName());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setProperty("ribbonLarge", true);
    button->setMinimumWidth(40);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    button->setFocusPolicy(Qt::NoFocus);
    m_items->addWidget(button);
    return button;
}

void RibbonGroup::changeEvent(QEvent *event)
{
    // The window's font reaches the buttons after they are made: their captions are broken
    // again for the font they are drawn with.
    if (event->type() == QEvent::FontChange) {
        for (QToolButton *button : buttons()) {
            const QString caption = button->property("ribbonCaption").toString();
            if (!caption.isEmpty() && button->defaultAction())
                button->defaultAction()->setIconText(wrappedCaption(caption, button->fontMetrics()));
        }
    }
    QFrame::changeEvent(event);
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
    // The caption above the control: beside it, it would take the room of a command.
    auto *item = new QWidget(this);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(2);
    column->addStretch();
    auto *label = new QLabel(caption, item);
    label->setBuddy(widget);
    widget->setParent(item);
    widget->setFixedWidth(width);
    column->addWidget(label);
    column->addWidget(widget);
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
    m_layout->setContentsMargins(2, 0, 2, 0);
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
