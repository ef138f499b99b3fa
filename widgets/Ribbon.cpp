/*
 * Builds the ribbon. The application button spans the first two grid rows; beside it are a title
 * row of quick-access buttons around a centred caption, and a tab row with a help button. A
 * stacked widget of pages lies beneath them. addPage adds a page and a tab together, so their
 * indices match, and a tab change switches the stack and emits currentPageChanged. The ribbon also
 * owns a KeyTips whose top-level target list is rebuilt each time tips are shown. It is built from
 * the tabs, the current page's buttons and the tips registered with addKeyTip.
 */
#include "widgets/Ribbon.h"

#include "widgets/KeyTips.h"
#include "widgets/RibbonAppMenu.h"
#include "widgets/RibbonGroup.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace {

// A silver office look, drawn with style sheets so it is the same on every platform style.
const char *const kRibbonStyle = R"(
Ribbon { background: rgb(220,225,232); }
QStackedWidget#ribbonPages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(250,251,252),
    stop:0.25 rgb(238,241,245), stop:1 rgb(221,226,233)); border: 1px solid rgb(176,186,200); border-radius: 3px; }
QFrame[ribbonGroup="true"] { border: none; border-right: 1px solid rgb(190,198,210); }
QLabel#groupCaption { color: rgb(60,70,85); background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 rgb(226,230,236), stop:1 rgb(209,215,223)); border-radius: 2px; }
QTabBar::tab { padding: 1px 14px; margin-right: 2px; color: rgb(21,66,139); background: transparent;
    border: 1px solid transparent; border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px; }
QTabBar::tab:selected { background: rgb(250,251,252); border-color: rgb(176,186,200); }
QTabBar::tab:hover:!selected { background: rgb(235,239,245); }
QToolButton { color: rgb(21,40,70); }
QToolButton[ribbonLarge="true"] { padding: 0px 1px; border: 1px solid transparent; }
QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(255,247,212),
    stop:1 rgb(255,215,120)); border: 1px solid rgb(219,181,93); border-radius: 3px; }
QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(255,220,160),
    stop:1 rgb(255,180,90)); border: 1px solid rgb(194,150,73); border-radius: 3px; }
QToolButton#applicationButton { border: 1px solid rgb(40,80,150); border-radius: 19px;
    background: qradialgradient(cx:0.5, cy:0.35, radius:0.7, fx:0.5, fy:0.3, stop:0 rgb(120,170,235),
    stop:1 rgb(30,75,150)); }
QToolButton#applicationButton:hover { background: qradialgradient(cx:0.5, cy:0.35, radius:0.7, fx:0.5, fy:0.3,
    stop:0 rgb(255,210,140), stop:1 rgb(230,120,40)); }
QLabel#ribbonCaption { color: rgb(40,55,80); }
)";

} // namespace

Ribbon::Ribbon(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rbn1"));
    setAttribute(Qt::WA_StyledBackground);
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(143);
    setStyleSheet(QString::fromLatin1(kRibbonStyle));

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 3);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);

    m_appButton = makeTitleButton(QStringLiteral("applicationButton"));
    m_appButton->setFixedSize(38, 38);
    m_appButton->setIconSize(QSize(26, 26));
    m_appButton->setIcon(QIcon(QStringLiteral(":/icons/appmenu.svg")));
    m_appMenu = new RibbonAppMenu(this);
    connect(m_appButton, &QToolButton::clicked, this, &Ribbon::showApplicationMenu);
    // Spanning rows 0 and 1 puts the title and tab rows in column 1 to its right; the page stack
    // in row 2 spans both columns.
    grid->addWidget(m_appButton, 0, 0, 2, 1, Qt::AlignTop);

    auto *titleRow = new QHBoxLayout;
    m_quickAccess = new QHBoxLayout;
    m_quickAccess->setSpacing(1);
    titleRow->addLayout(m_quickAccess);
    titleRow->addStretch(1);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("ribbonCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setTextFormat(Qt::PlainText); // a file name is never markup
    titleRow->addWidget(m_caption);
    titleRow->addStretch(1);
    grid->addLayout(titleRow, 0, 1);

    auto *tabRow = new QHBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("ribbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_helpButton = makeTitleButton(QStringLiteral("helpButton"));
    m_helpButton->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
    m_helpButton->setIconSize(QSize(16, 16));
    connect(m_helpButton, &QToolButton::clicked, this, &Ribbon::helpButtonClicked);
    tabRow->addWidget(m_helpButton);
    grid->addLayout(tabRow, 1, 1);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ribbonPages"));
    grid->addWidget(m_pages, 2, 0, 1, 2);
    // The page row and the right-hand column take all spare space, so the button column and the
    // first two rows stay at their natural size.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    // Tab index and page index are treated as the same, which holds while pages and tabs are added
    // together through addPage.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        Q_EMIT currentPageChanged(index);
    });

    // The top level: the application menu, the tabs by number (digits, so they stay clear
    // of the command letters) and the current tab's commands. A tab's tip switches to it and
    // leaves only its commands.
    const auto pageTargets = [this] {
        QList<KeyTips::Target> targets;
        // page returns null when there are no tabs, since currentIndex is then -1, so the list is
        // empty. It is read when the tips are shown, so after a tab tip switches pages it lists
        // the new page's buttons. Buttons whose caption has no ampersand get an empty letter and
        // are dropped by KeyTips.
        if (RibbonPage *current = page(currentPage())) {
            for (RibbonGroup *group : current->groups()) {
                for (QToolButton *button : group->buttons())
                    targets.append({KeyTips::accelerator(button->text()), button});
            }
        }
        return targets;
    };
    m_keyTips = new KeyTips(this, [this, pageTargets] {
        // The application button is the first target, with tip "F".
        QList<KeyTips::Target> targets{{QStringLiteral("F"), m_appButton}};
        for (int tab = 0; tab < m_tabs->count(); ++tab) {
            // Tabs are numbered from 1, so the first tab's tip is "1".
            KeyTips::Target target(QString::number(tab + 1), nullptr);
            target.widget = m_tabs;
            target.area = m_tabs->tabRect(tab);
            // The tab index is captured by value, so each tip switches to its own tab.
            target.chosen = [this, tab] { setCurrentPage(tab); };
            target.next = pageTargets;
            targets.append(target);
        }
        // The current page's commands are reachable straight from the top level as well as through
        // a tab's next level.
        targets.append(pageTargets());
        for (const OuterTip &tip : std::as_const(m_outerTips)) {
            KeyTips::Target target(tip.letter, nullptr);
            target.widget = tip.widget;
            // The outer tip's area function is called here, so its region is measured at the
            // moment the tips appear.
            target.area = tip.area();
            target.chosen = tip.chosen;
            targets.append(target);
        }
        return targets;
    });
}

void Ribbon::addKeyTip(const QString &letter, QWidget *widget, std::function<QRect()> area,
                       std::function<void()> chosen)
{
    // Nothing is shown now; the entry is read each time the top-level target list is rebuilt.
    m_outerTips.append({letter, widget, std::move(area), std::move(chosen)});
}

QToolButton *Ribbon::makeTitleButton(const QString &objectName)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    // With no focus policy, clicking the button leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

RibbonPage *Ribbon::addPage(const QString &title, const QString &objectName)
{
    // The page is parented to the stack and its tab is appended in the same step, so both get the
    // same index.
    auto *page = new RibbonPage(m_pages);
    page->setObjectName(objectName);
    m_pages->addWidget(page);
    m_tabs->addTab(title);
    return page;
}

RibbonPage *Ribbon::page(int index) const
{
    // Gives null for an index outside the stack or for a widget that is not a RibbonPage.
    return qobject_cast<RibbonPage *>(m_pages->widget(index));
}

int Ribbon::pageCount() const
{
    return m_pages->count();
}

int Ribbon::currentPage() const
{
    // Returns -1 while the ribbon has no tabs.
    return m_tabs->currentIndex();
}

void Ribbon::setCurrentPage(int index)
{
    m_tabs->setCurrentIndex(index);
}

void Ribbon::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QString Ribbon::caption() const
{
    return m_caption->text();
}

void Ribbon::addQuickAccess(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("qat_") + action->objectName());
    // The default action gives the button its text, icon and enabled state, and clicking the
    // button triggers the action.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    m_quickAccess->addWidget(button);
}

QList<QToolButton *> Ribbon::quickAccessButtons() const
{
    QList<QToolButton *> buttons;
    for (int i = 0; i < m_quickAccess->count(); ++i) {
        // Layout items that hold no widget give null and are skipped.
        if (auto *button = qobject_cast<QToolButton *>(m_quickAccess->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

QString Ribbon::screenTip(const QString &header, const QString &description, const QString &imagePath)
{
    // Header and description are HTML-escaped and laid out right to left. Without an image, the
    // description follows as a second paragraph; with one, a two-cell table puts a 32 by 32 image
    // beside the text.
    const QString head =
        QStringLiteral("<p dir=\"rtl\" style=\"margin:0\"><b>%1</b></p>").arg(header.toHtmlEscaped());
    if (imagePath.isEmpty())
        return head + QStringLiteral("<p dir=\"rtl\" style=\"margin:4px 8px 0 0\">%1</p>")
                          .arg(description.toHtmlEscaped());
    return head +
           QStringLiteral("<table dir=\"rtl\" style=\"margin-top:4px\"><tr><td><img src=\"%1\" width=\"32\" "
                          "height=\"32\"></td><td style=\"padding-right:6px\">%2</td></tr></table>")
               .arg(imagePath, description.toHtmlEscaped());
}

void Ribbon::showApplicationMenu()
{
    // The menu opens at the button's lower-left corner, converted to screen coordinates.
    m_appMenu->popup(m_appButton->mapToGlobal(QPoint(0, m_appButton->height())));
}
