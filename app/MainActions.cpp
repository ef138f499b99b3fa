/*
 * Builds the main window's commands and lays them out on the ribbon, its quick access bar and the
 * application menu. createActions turns each row of kActions, and each export format, into a
 * QAction owned by the window. It files every action by object name in m_actions and also files
 * each table row by its Command in m_commands, then makes A4 and A5 mutually exclusive.
 * createRibbon only places actions that createActions already made, so it must run second. It also
 * creates the price unit box, the four margin spin boxes and the zoom box, and ends by filling the
 * application menu.
 */
#include "app/TfrmTolvexMain.h"

#include "report/ExportFormats.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/KeyTips.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonAppMenu.h"
#include "widgets/RibbonGroup.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

// The commands of the main window and where they sit on the ribbon and in the application
// menu. Captions, shortcuts and screen tips are the program's own texts, kept as data.

namespace {

// Bit values, so one row can carry both Checkable and Checked at once.
enum class ActionFlag { None = 0, Checkable = 1, Checked = 2 };
// ORs the underlying ints, so Checkable | Checked yields the value 3 even though no enumerator is
// named 3.
constexpr ActionFlag operator|(ActionFlag first, ActionFlag second)
{
    return ActionFlag(int(first) | int(second));
}
// Tests a single bit: has(Checkable | Checked, Checked) gives 3 & 2 = 2, which is true;
// has(Checkable, Checked) gives 1 & 2 = 0, which is false.
constexpr bool has(ActionFlag set, ActionFlag flag)
{
    return (int(set) & int(flag)) != 0;
}

// One row of kActions. The texts stay UTF-16 literals until str() turns them into QStrings in
// createActions.
struct ActionDef
{
    TfrmTolvexMain::Command id;
    // Filled by COMMAND from the enumerator's own spelling, so the object name, the icon file and
    // the m_actions key all follow the enumerator.
    const char16_t *name;
    // Only the value "2" is acted on here: those actions are kept off the window's own shortcuts.
    const char16_t *list;
    const char16_t *category;
    const char16_t *caption;
    // Empty for no shortcut; several keys are separated by "; ".
    const char16_t *shortcut;
    // An empty header means the action gets no screen tip at all.
    const char16_t *tipHeader;
    const char16_t *tipDescription;
    ActionFlag flags;
};

// The command and its object name, spelled once.
#define COMMAND(id) TfrmTolvexMain::Command::id, u"" #id

// Rows are turned into actions in this order, and a command left out of this table gets no action
// from createActions. The list "2" rows repeat the cut, copy, paste, select-all and delete keys of
// the list "1" rows. This is harmless only because createActions keeps the list "2" rows off the
// window.
const ActionDef kActions[] = {
    {COMMAND(acPreview), u"1", u"Print", u"پيش نمايش", u"", u"پيش نمايش", u"پیشنمایش چاپ", ActionFlag::None},
    {COMMAND(EditCut1), u"1", u"Edit", u"برش", u"Ctrl+X", u"برش",
     u"برداشتن متن انتخابی و کپی آن درون حافظه موقت", ActionFlag::None},
    {COMMAND(acExitPreview), u"1", u"Print", u"بازگشت", u"", u"بازگشت", u"بازگشت به حالت ویرایش (Esc)",
     ActionFlag::None},
    {COMMAND(EditCopy1), u"1", u"Edit", u"رونوشت", u"Ctrl+C", u"رونوشت",
     u"برداشتن رونوشت از متن انتخابی درون حافظه موقت", ActionFlag::None},
    {COMMAND(EditPaste1), u"1", u"Edit", u"چسباندن", u"Ctrl+V", u"چسباندن",
     u"وارد کردن متن از حافظه موقت به درون متن", ActionFlag::None},
    {COMMAND(EditSelectAll1), u"1", u"Edit", u"انتخاب همه", u"Ctrl+A", u"انتخاب همه", u"انتخاب کل متن",
     ActionFlag::None},
    {COMMAND(EditUndo1), u"1", u"Edit", u"بر گشت", u"Ctrl+Z", u"بر گشت",
     u"برگشت به آخرین تغییر: در جدول اقلام، نوشتن در یک خانه، افزودن، حذف یا جابجایی ردیف؛ در دیگر "
     u"کادرها، نوشته همان کادر (Ctrl+Z)",
     ActionFlag::None},
    {COMMAND(EditRedo1), u"1", u"Edit", u"از نو", u"Ctrl+Y; Ctrl+Shift+Z", u"از نو",
     u"انجام دوباره تغییری که برگشت داده شد (Ctrl+Y یا Ctrl+Shift+Z)", ActionFlag::None},
    {COMMAND(EditMoveRowUp1), u"1", u"Edit", u"ردیف به بالا", u"Ctrl+Shift+Up", u"بردن ردیف به بالا",
     u"جابجایی ردیف کنونی جدول اقلام با ردیف بالای آن (Ctrl+Shift+↑)", ActionFlag::None},
    {COMMAND(EditMoveRowDown1), u"1", u"Edit", u"ردیف به پایین", u"Ctrl+Shift+Down", u"بردن ردیف به پایین",
     u"جابجایی ردیف کنونی جدول اقلام با ردیف پایین آن (Ctrl+Shift+↓)", ActionFlag::None},
    {COMMAND(EditDeleteRow1), u"1", u"Edit", u"حذف ردیف", u"Ctrl+Shift+Delete", u"حذف ردیف",
     u"حذف ردیف کنونی جدول اقلام؛ «بر گشت» آن را باز می‌گرداند (Ctrl+Shift+Delete)",
     ActionFlag::None},
    {COMMAND(EditDelete1), u"1", u"Edit", u"حذف", u"Delete", u"حذف", u"حذف متن انتخابی", ActionFlag::None},
    {COMMAND(acNew), u"1", u"File", u"جديد", u"Ctrl+N", u"جديد", u"ساختن پرونده جدید", ActionFlag::None},
    {COMMAND(acPrint), u"1", u"Print", u"چاپ", u"Ctrl+P", u"چاپ", u"چاپ تولوکس", ActionFlag::None},
    {COMMAND(acFind), u"1", u"Print", u"جستجو", u"Ctrl+F", u"", u"", ActionFlag::None},
    {COMMAND(acZoomIn), u"1", u"View", u"بزرگنمايي", u"Ctrl++; Ctrl+=", u"بزرگنمايي",
     u"بزرگتر کردن برگه پیش نمایش (Ctrl++، یا Ctrl با چرخاندن چرخ ماوس به جلو)", ActionFlag::None},
    {COMMAND(acZoomOut), u"1", u"View", u"كوچكنمايي", u"Ctrl+-", u"كوچكنمايي",
     u"کوچکتر کردن برگه پیش نمایش (Ctrl+-، یا Ctrl با چرخاندن چرخ ماوس به عقب)", ActionFlag::None},
    {COMMAND(acSWidth), u"1", u"View", u"پهناي صفحه", u"", u"پهناي صفحه",
     u"اندازه برگه پیش نمایش به اندازه عرض کادر نمایش", ActionFlag::None},
    {COMMAND(acSHeight), u"1", u"View", u"تمام صفحه", u"", u"تمام صفحه",
     u"اندازه برگه پیش نمایش به اندازه ارتفاع کادر نمایش", ActionFlag::None},
    {COMMAND(acSave), u"1", u"File", u"ذخيره", u"Ctrl+S", u"ذخيره", u"ذخیره تغییرات اعمال شده",
     ActionFlag::None},
    {COMMAND(acSaveAs), u"1", u"File", u"ذخيره در ...", u"", u"ذخيره در ...", u"ذخیره پرونده از نو",
     ActionFlag::None},
    {COMMAND(acOpen), u"1", u"File", u"فراخواني", u"Ctrl+O", u"فراخواني",
     u"باز کردن پرونده تولوکسی که قبلا ذخیره شده", ActionFlag::None},
    {COMMAND(acExit), u"1", u"File", u"خروج", u"", u"", u"", ActionFlag::None},
    {COMMAND(actAutoMulti), u"1", u"Settings", u"ضرب خودکار ردیفها", u"", u"ضرب خودکار ردیفها",
     u"ضرب خودکار تعداد در فی و نوشتن درون قیمت کل", ActionFlag::Checkable | ActionFlag::Checked},
    {COMMAND(actPersianLetters), u"manager", u"Settings", u"ی و ک فارسی", u"", u"ی و ک فارسی",
     u"نوشته های فاکتور با ی و ک فارسی دیده و چاپ شوند؛ پرونده ها همان گونه که بودند ذخیره می شوند",
     ActionFlag::Checkable | ActionFlag::Checked},
    {COMMAND(actPersianDigits), u"manager", u"Settings", u"ارقام فارسی", u"", u"ارقام فارسی",
     u"مبلغ ها، تعدادها، تاریخ و شماره صفحه ها در همه پنجره ها، در چاپ و در پرونده های صادر شده با ارقام "
     u"فارسی نوشته شوند؛ خاموش: با ارقام لاتین",
     ActionFlag::Checkable},
    {COMMAND(actPageTotals), u"manager", u"Settings", u"جمع هر صفحه", u"", u"جمع هر صفحه",
     u"در چاپ و در پرونده‌های صادرشده، پایین هر صفحه جز صفحه آخر «جمع این صفحه» و «نقل به صفحه بعد» و "
     u"بالای هر صفحه جز صفحه اول «نقل از صفحه قبل» نوشته شود",
     ActionFlag::Checkable},
    {COMMAND(actAutoCorrect), u"1", u"Settings", u"تصحیح خودکار", u"", u"تصحیح خودکار",
     u"حدس زدن متن درحال تایپ از روی متن های وارد شده قبلی", ActionFlag::Checkable | ActionFlag::Checked},
    {COMMAND(EditCut2), u"2", u"Edit", u"برش", u"Ctrl+X", u"", u"", ActionFlag::None},
    {COMMAND(EditCopy2), u"2", u"Edit", u"رونوشت", u"Ctrl+C", u"", u"", ActionFlag::None},
    {COMMAND(EditPaste2), u"2", u"Edit", u"چسباندن", u"Ctrl+V", u"", u"", ActionFlag::None},
    {COMMAND(EditSelectAll2), u"2", u"Edit", u"انتخاب همه", u"Ctrl+A", u"", u"", ActionFlag::None},
    {COMMAND(EditDelete2), u"2", u"Edit", u"حذف", u"Delete", u"", u"", ActionFlag::None},
    {COMMAND(actBank), u"manager", u"", u"انبار", u"", u"انبار", u"ویرایش ، انتخاب و خرید از انبار کالاها",
     ActionFlag::None},
    {COMMAND(actSetDefault), u"manager", u"Settings", u"پیش فرض کردن مشخصات", u"", u"پیش فرض کردن مشخصات",
     u"مشخصات کلی تولوکس بصورت پیش فرض خواهد شد و با اجرای برنامه بازیابی می شود", ActionFlag::None},
    {COMMAND(actPageA4), u"manager", u"Print", u"A4", u"", u"A4",
     u"تعیین اندازه برگه خروجی به اندازه برگه A4", ActionFlag::Checkable | ActionFlag::Checked},
    {COMMAND(actPageA5), u"manager", u"Print", u"A5", u"", u"A5",
     u"تعیین اندازه برگه خروجی به اندازه برگه A5", ActionFlag::Checkable},
    {COMMAND(actAbout), u"manager", u"File", u"درباره نرم افزار", u"", u"", u"", ActionFlag::None},
    {COMMAND(actDatabase), u"manager", u"Settings", u"پایگاه داده", u"", u"پایگاه داده بایگانی",
     u"انتخاب پایگاه داده ای که فاکتورها در آن بایگانی می شوند: درون برنامه یا سرور مشترک چند صندوق",
     ActionFlag::None},
    {COMMAND(actGoodsInDatabase), u"manager", u"Settings", u"کالاها در پایگاه داده", u"",
     u"کالاها در پایگاه داده",
     u"کالاهای انبار در پایگاه داده نگه داشته شوند تا چند صندوق با هم از آن بفروشند؛ خاموش: در پرونده Data.kvdf",
     ActionFlag::Checkable},
    {COMMAND(acCustomers), u"manager", u"Archive", u"مشتریان", u"Ctrl+Shift+M", u"مشتریان",
     u"نام، نشانی، تلفن، شناسه ملی، کد اقتصادی و کد پستی مشتریان بایگانی (Ctrl+Shift+M)", ActionFlag::None},
    {COMMAND(acSales), u"manager", u"Archive", u"فروش", u"Ctrl+Shift+F", u"فروش",
     u"جمع فروش روزانه، ماهانه یا سالانه با نمودار، و پرفروش ترین کالاها (Ctrl+Shift+F)", ActionFlag::None},
    {COMMAND(acArchive), u"manager", u"File", u"بایگانی", u"Ctrl+B", u"بایگانی",
     u"جستجو در صورتحساب‌های بایگانی‌شده، باز کردن، چاپ و صادر کردن آنها و بایگانی یک پوشه (Ctrl+B)",
     ActionFlag::None},
};

#undef COMMAND

struct RibbonItem
{
    TfrmTolvexMain::Command command; // Command::Count: a separator
    // The ribbon's own caption, which may differ from the action's caption by carrying an &
    // mnemonic.
    const char16_t *caption;
};

// Count names no row of kActions, so using it as the separator marker cannot clash with a real
// button.
constexpr TfrmTolvexMain::Command kSeparator = TfrmTolvexMain::Command::Count;

// Reads a null-terminated UTF-16 literal, so u"" becomes an empty QString; the isEmpty checks in
// newCommand rely on that to skip shortcuts and tips.
QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// What the user sees of a command and where it belongs.
struct CommandTexts
{
    QString name; // the object name, which settings keys and key tips use
    QString list; // "2": the grid's popup menu, whose keys reach it through the grid
    QString category;
    QString caption;
    QString shortcut; // more than one key separated by "; "
    QString tipHeader;
    QString tipDescription;
};

// Creates the action under parent, which owns it. Category and list are stored as dynamic
// properties, so later code can filter actions by them, as createActions does with "actionList".
QAction *newCommand(const CommandTexts &texts, ActionFlag flags, bool pictureInTip, QObject *parent)
{
    auto *action = new QAction(texts.caption, parent);
    action->setObjectName(texts.name);
    action->setProperty("category", texts.category);
    action->setProperty("actionList", texts.list);
    // listFromString splits "Ctrl+Y; Ctrl+Shift+Z" into two sequences, and either one triggers the
    // action.
    if (!texts.shortcut.isEmpty())
        action->setShortcuts(QKeySequence::listFromString(texts.shortcut));
    // The icon is looked up by object name, e.g. acSave gives ":/icons/acSave.svg". A command with
    // no such resource simply stays without an icon.
    const QString iconPath = QStringLiteral(":/icons/%1.svg").arg(texts.name);
    if (QFile::exists(iconPath))
        action->setIcon(QIcon(iconPath));
    // Checkable is set first because QAction ignores setChecked on an action that is not
    // checkable.
    action->setCheckable(has(flags, ActionFlag::Checkable));
    action->setChecked(has(flags, ActionFlag::Checked));
    // The tip is built by Ribbon::screenTip from the header and description, with the icon path
    // only when pictureInTip asks for it.
    if (!texts.tipHeader.isEmpty()) {
        action->setToolTip(
            Ribbon::screenTip(texts.tipHeader, texts.tipDescription, pictureInTip ? iconPath : QString()));
    }
    return action;
}

} // namespace

void TfrmTolvexMain::createActions()
{
    // Every action, whether from the table or an export format, passes through here, so m_actions
    // ends up holding all of them by object name.
    const auto addCommand = [this](const CommandTexts &texts, ActionFlag flags, bool pictureInTip) {
        QAction *action = newCommand(texts, flags, pictureInTip, this);
        m_actions.insert(texts.name, action);
        return action;
    };
    for (const ActionDef &def : kActions) {
        const CommandTexts texts{str(def.name),          str(def.list),     str(def.category),
                                 str(def.caption),       str(def.shortcut), str(def.tipHeader),
                                 str(def.tipDescription)};
        // Only acNew shows its picture inside its screen tip.
        QAction *action = addCommand(texts, def.flags, def.id == Command::acNew);
        // m_commands is indexed by the Command's numeric value, giving direct lookup from the enum
        // to the action for every table row.
        m_commands[size_t(def.id)] = action;
    }
    // The export commands, one for each format an invoice can be written in.
    for (const Report::ExportFormat &format : Report::exportFormats()) {
        // Export actions get no Command slot: they are reached only through their object name,
        // format.command. Each has no shortcut, sits in list "manager" under "Print", and takes
        // its tip from the format's title and description.
        addCommand({format.command, QStringLiteral("manager"), QStringLiteral("Print"), format.title,
                    QString(), format.title, format.description},
                   ActionFlag::None, false);
    }

    // The group is owned by the window. Since the table starts A4 checked and A5 unchecked,
    // exactly one page size is checked from the start, and checking one unchecks the other.
    auto *pageSize = new QActionGroup(this);
    pageSize->addAction(command(Command::actPageA4));
    pageSize->addAction(command(Command::actPageA5));
    pageSize->setExclusive(true);

    // Shortcuts work whichever ribbon page shows. The grid's popup commands are left out:
    // their keys reach them through the grid itself, so the window's edit shortcuts stay
    // unambiguous for the focused edit field.
    for (QAction *command : std::as_const(m_actions)) {
        // The test compares against the string property set in newCommand. So the "manager" and
        // export actions are added to the window along with list "1".
        if (command->property("actionList").toString() != QLatin1String("2"))
            addAction(command);
    }
}

void TfrmTolvexMain::createRibbon()
{
    m_ribbon = new Ribbon(this);
    m_ribbon->setCaption(QStringLiteral("تولوکس"));

    // Adds the items in the given order. A separator row's caption is never used.
    auto addButtons = [this](RibbonGroup *group, std::initializer_list<RibbonItem> items) {
        for (const RibbonItem &item : items) {
            if (item.command == kSeparator)
                group->addSeparator();
            else
                group->addLargeButton(command(item.command), str(item.caption));
        }
    };

    RibbonPage *home = m_ribbon->addPage(QStringLiteral("خانه"), QStringLiteral("rbnpg1"));
    home->setLayoutDirection(Qt::RightToLeft);
    // Stored as a dynamic property on the page.
    home->setProperty("keyTip", QStringLiteral("ويرايش متون"));
    addButtons(home->addGroup(QStringLiteral("ویرایش"), QStringLiteral("rbngrp1")),
               {{Command::EditCut1, u"برش"},
                {Command::EditCopy1, u"رونوشت"},
                {Command::EditPaste1, u"چسباندن"},
                {Command::EditSelectAll1, u"انتخاب همه"},
                {kSeparator, u""},
                {Command::EditUndo1, u"بر گشت"},
                {Command::EditRedo1, u"از نو(&R)"},
                {Command::EditDelete1, u"حذف"}});
    addButtons(home->addGroup(QStringLiteral("پرونده"), QStringLiteral("rbngrp2")),
               {{Command::acNew, u"جديد"},
                {Command::acOpen, u"فراخواني(&W)"},
                {Command::acSave, u"ذخيره(&Y)"},
                {Command::acSaveAs, u"ذخيره در (&X)..."}});
    addButtons(home->addGroup(QStringLiteral("خرید"), QStringLiteral("rbngrp6")),
               {{Command::actBank, u"انبار(&Z)"}});
    addButtons(home->addGroup(QStringLiteral("بایگانی"), QStringLiteral("rbngrpArchive")),
               {{Command::acArchive, u"بایگانی(&B)"}});
    addButtons(home->addGroup(QStringLiteral("مشتریان و فروش"), QStringLiteral("rbngrpSales")),
               {{Command::acCustomers, u"مشتریان(&M)"}, {Command::acSales, u"فروش(&S)"}});

    RibbonPage *print = m_ribbon->addPage(QStringLiteral("چاپ"), QStringLiteral("rbnpg2"));
    addButtons(print->addGroup(QStringLiteral("چاپ"), QStringLiteral("rbngrp3")),
               {{Command::acPreview, u"پيش نمايش(&Y)"}, {Command::acPrint, u"چاپ(&Z)"}});
    addButtons(print->addGroup(QStringLiteral("اندازه صفحه"), QStringLiteral("rbngrp7")),
               {{Command::actPageA4, u"&A4"}, {Command::actPageA5, u"A&5"}});
    // The settings tab has no room left at the window's first size; beside the page size it is
    // one more choice of how the pages print.
    addButtons(print->addGroup(QStringLiteral("جمع صفحه‌ها"), QStringLiteral("rbngrpPageTotals")),
               {{Command::actPageTotals, u"جمع هر صفحه(&T)"}});
    // Export buttons take their own path because their actions have no Command value for
    // addButtons to look up.
    addExportButtons(print->addGroup(QStringLiteral("صادر کردن"), QStringLiteral("RibbonGroup1")));

    RibbonPage *settings = m_ribbon->addPage(QStringLiteral("تنظیمات"), QStringLiteral("rbnpg3"));
    addButtons(settings->addGroup(QStringLiteral("تنظیمات"), QStringLiteral("rbngrp5")),
               {{Command::actAutoCorrect, u"تصحیح خودکار(&Y)"},
                {Command::actAutoMulti, u"ضرب خودکار ردیفها(&Z)"},
                {Command::actPersianLetters, u"ی و ک فارسی(&K)"},
                {Command::actPersianDigits, u"ارقام فارسی(&D)"},
                {Command::actGoodsInDatabase, u"کالاها در پایگاه داده(&G)"}});
    RibbonGroup *defaults = settings->addGroup(QStringLiteral("پیش فرض"), QStringLiteral("rbngrp8"));
    addButtons(defaults, {{Command::actSetDefault, u"پیش فرض کردن مشخصات(&Y)"}});
    // Editable, so a unit not among the four presets can be typed in.
    cmbPriceUnit = new QComboBox;
    cmbPriceUnit->setObjectName(QStringLiteral("cmbPriceUnit"));
    cmbPriceUnit->setEditable(true);
    cmbPriceUnit->setLayoutDirection(Qt::RightToLeft);
    cmbPriceUnit->addItems(
        {QStringLiteral("ریال"), QStringLiteral("تومان"), QStringLiteral("دلار"), QStringLiteral("یورو")});
    // Adding items to an empty combo box selects the first one. Resetting the index to -1 and
    // clearing the edit text leaves the box blank until a unit is chosen or typed.
    cmbPriceUnit->setCurrentIndex(-1);
    cmbPriceUnit->setEditText(QString());
    // Wide enough for every currency's name; the settings tab has no room to spare.
    defaults->addCaptionedWidget(QStringLiteral("واحد پول"), cmbPriceUnit, 100);

    RibbonGroup *margins = settings->addGroup(QStringLiteral("حاشیه ها"), QStringLiteral("rbngrp9"));
    margins->setLayoutDirection(Qt::RightToLeft);
    auto *marginBox = new QWidget;
    auto *marginGrid = new QGridLayout(marginBox);
    marginGrid->setContentsMargins(4, 4, 4, 4);
    marginGrid->setVerticalSpacing(6);
    // The spin box's default range of 0 to 99 is replaced by the full int range, so the box itself
    // sets no limit. Each box starts at 5 and keeps left-to-right direction so its number reads
    // normally.
    auto makeSpin = [](const QString &name) {
        auto *spin = new QSpinBox;
        spin->setObjectName(name);
        spin->setRange(INT_MIN, INT_MAX);
        spin->setValue(5);
        spin->setFixedWidth(48);
        spin->setLayoutDirection(Qt::LeftToRight);
        return spin;
    };
    spnTop = makeSpin(QStringLiteral("spnTop"));
    spnLeft = makeSpin(QStringLiteral("spnLeft"));
    spnBotton = makeSpin(QStringLiteral("spnBotton"));
    spnRight = makeSpin(QStringLiteral("spnRight"));
    const std::pair<QString, QSpinBox *> marginItems[] = {{QStringLiteral("بالا"), spnTop},
                                                          {QStringLiteral("چپ"), spnLeft},
                                                          {QStringLiteral("پایین"), spnBotton},
                                                          {QStringLiteral("راست"), spnRight}};
    // Lays out a 2×2 grid: row i / 2, label at column (i % 2) * 2 and spin box beside it. For
    // example, i = 0 (top) goes to row 0, columns 0–1; i = 1 (left) to row 0, columns 2–3; i = 2
    // (bottom) to row 1, columns 0–1; i = 3 (right) to row 1, columns 2–3.
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(marginItems[i].first);
        // Links each label to its spin box as its buddy.
        label->setBuddy(marginItems[i].second);
        marginGrid->addWidget(label, i / 2, (i % 2) * 2);
        marginGrid->addWidget(marginItems[i].second, i / 2, (i % 2) * 2 + 1);
    }
    margins->addWidget(marginBox);

    RibbonGroup *archive = settings->addGroup(QStringLiteral("بایگانی"), QStringLiteral("rbngrp10"));
    addButtons(archive, {{Command::actDatabase, u"پایگاه(&B)"}});

    RibbonPage *view = m_ribbon->addPage(QStringLiteral("نمایش"), QStringLiteral("rbnpg4"));
    RibbonGroup *zoom = view->addGroup(QStringLiteral("اندازه نمایش"), QStringLiteral("rbngrp4"));
    // Unlike the home page, this group runs left to right, so zoom out stands left of zoom in,
    // with the return button first.
    zoom->setLayoutDirection(Qt::LeftToRight);
    addButtons(zoom, {{Command::acExitPreview, u"بازگشت(&U)"},
                      {kSeparator, u""},
                      {Command::acZoomOut, u"كوچكنمايي(&Y)"},
                      {Command::acSWidth, u"پهناي صفحه(&X)"},
                      {Command::acSHeight, u"تمام صفحه(&W)"},
                      {Command::acZoomIn, u"بزرگنمايي"}});
    m_zoomBox = new QComboBox;
    m_zoomBox->setObjectName(QStringLiteral("cbb1"));
    // Editable so any zoom can be typed in, not only the listed steps.
    m_zoomBox->setEditable(true);
    // A typed zoom is taken as typed: no completion from the list ("30" is not "300 %"), and
    // typed values are not added to it.
    m_zoomBox->setCompleter(nullptr);
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    for (const char *zoomText :
         {"25 %", "50 %", "75 %", "100 %", "120 %", "150 %", "200 %", "300 %", "400 %"})
        m_zoomBox->addItem(QString::fromLatin1(zoomText));
    // A prepared report starts at 100 %.
    m_zoomBox->setCurrentIndex(3);
    zoom->addCaptionedWidget(QStringLiteral("بزرگنمایی"), m_zoomBox, 150);

    // The quick access bar gets these five actions in this order. They are the same QAction
    // objects as the ribbon buttons, so both trigger the same command.
    for (Command which :
         {Command::acNew, Command::acOpen, Command::acSave, Command::acPreview, Command::acPrint})
        m_ribbon->addQuickAccess(command(which));

    m_ribbon->applicationButton()->setToolTip(QStringLiteral("برای شروع کلیک کنید"));
    // Page 0 is the first page added, the home page.
    m_ribbon->setCurrentPage(0);
    // Needs m_ribbon, so it can only run after the ribbon exists.
    createApplicationMenu();
    connect(m_ribbon, &Ribbon::helpButtonClicked, this, &TfrmTolvexMain::rbn1HelpButtonClick);
}

// Places one large button per export format, looking up each action by the object name
// createActions gave it.
void TfrmTolvexMain::addExportButtons(RibbonGroup *group)
{
    QList<const Report::ExportFormat *> formats;
    for (const Report::ExportFormat &format : Report::exportFormats())
        formats.append(&format);
    // The print tab is laid out left to right: the button read first stands at the right end.
    std::ranges::sort(formats, std::greater(), &Report::ExportFormat::ribbonPlace);
    for (const Report::ExportFormat *format : std::as_const(formats))
        group->addLargeButton(action(format->command), format->ribbonCaption);
}

// Reuses the ribbon's actions, so triggering an entry is the same as pressing the button, but with
// the menu's own captions and mnemonics. The about command becomes the menu's option button, and
// recently used files are listed under the header set here.
void TfrmTolvexMain::createApplicationMenu()
{
    RibbonAppMenu *menu = m_ribbon->applicationMenu();
    menu->addEntry(command(Command::acNew), QStringLiteral("جديد(&Z)"));
    menu->addEntry(command(Command::acOpen), QStringLiteral("فراخواني(&Y)"));
    menu->addSeparator();
    menu->addEntry(command(Command::acSave), QStringLiteral("ذخيره(&X)"));
    menu->addEntry(command(Command::acSaveAs), QStringLiteral("ذخيره در (&W)..."));
    menu->addSeparator();
    menu->addEntry(command(Command::acExit), QStringLiteral("خروج(&V)"));
    menu->setRecentHeader(QStringLiteral("آخرین پرونده ها"));
    menu->setOptionButton(command(Command::actAbout), QStringLiteral("درباره نرم افزار"));
}
