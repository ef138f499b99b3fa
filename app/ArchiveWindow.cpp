/*
 * A right-to-left dialog that searches the invoice archive as the user types. The search fields
 * and filter boxes feed criteria(), which turns their text into an ArchiveCriteria or explains why
 * it cannot. search() runs those criteria on the archive from m_archive, refills the results
 * model, writes the count and total line and a note, and keeps the earlier selection where it can.
 * The selection decides which buttons are enabled. Open, print and export only emit signals
 * carrying the selected invoice; voiding, restoring and importing a folder change the archive here
 * and then search again.
 */
#include "app/ArchiveWindow.h"

#include "app/ArchiveResultsDelegate.h"
#include "app/VoidEntryDialog.h"
#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "invoice/Totals.h"
#include "report/ExportFormats.h"
#include "services/ArchiveImport.h"
#include "widgets/DigitKeysOnly.h"
#include "widgets/TKVCalendarEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QtNumeric>
#include <QVBoxLayout>

namespace {

// Long enough for a few keys typed in a row, short enough to feel immediate.
constexpr int kTypingPause = 250;
// A summary lists so many skipped files by name, then only how many more.
constexpr int kSkippedShown = 15;

// Added to each date error so the user sees the expected form.
const QString kDateHint = QStringLiteral("به شکل ۱۴۰۳/۰۱/۳۱ بنویسید");

// An amount as typed: Persian or ASCII digits, thousands separators, an optional fraction.
// In ten-thousandths; empty when it is not an amount or beyond the fixed-point range.
std::optional<qint64> typedAmount(const QString &typed, const QLocale &locale)
{
    // Example, with ',' as the group separator: Persian digits for "1,234.5" become "1234.5" and
    // split into "1234" and "5". The result is 1234 times Totals::kScale plus 5000, with the
    // fraction padded to four digits.
    QString text = PersianText::withAsciiDigits(typed.trimmed());
    // Grouping marks of several kinds are removed, and the other decimal mark is turned into a
    // point, so only one form reaches the split.
    text.remove(QLatin1Char(','))
        .remove(QChar(0x066C))
        .remove(locale.groupSeparator())
        .remove(QLatin1Char(' '));
    text.replace(QChar(0x066B), QLatin1Char('.'));
    // A leading minus is removed here and put back at the end, so the digit checks see only
    // digits.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char('.'));
    const auto digitsOnly = [](const QString &part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // Refuses more than one point, a missing whole part (so ".5" is not an amount), any non-digit,
    // and more than four fraction digits.
    if (parts.size() > 2 || parts.first().isEmpty() || !digitsOnly(parts.first()) ||
        (parts.size() == 2 && (parts.at(1).size() > 4 || !digitsOnly(parts.at(1)))))
        return std::nullopt;
    bool ok = false;
    const qint64 whole = parts.first().toLongLong(&ok);
    qint64 amount = 0;
    // A whole part beyond qint64 fails toLongLong, and the multiplication by kScale is checked for
    // overflow; both give empty instead of a wrapped value.
    if (!ok || qMulOverflow(whole, Totals::kScale, &amount))
        return std::nullopt;
    if (parts.size() == 2)
        amount += parts.at(1).leftJustified(4, QLatin1Char('0')).toLongLong();
    return negative ? -amount : amount;
}

} // namespace

// Formats with English grouping first, then turns the digits into the chosen form.
QString ArchiveWindow::figures(qint64 count) const
{
    return shownFigure(QLocale(QLocale::English).toString(count));
}

QString ArchiveWindow::shownFigure(const QString &figure) const
{
    return PersianText::shownFigure(figure, m_persianDigits);
}

// The delegate repaints the list cells, and search() rewrites the totals and note, which also hold
// figures.
void ArchiveWindow::setPersianDigits(bool on)
{
    m_persianDigits = on;
    m_delegate->setPersianDigits(on);
    m_view->viewport()->update();
    search();
}

// m_archive is called anew at each use and may give null; every caller checks for that and reports
// the archive as unavailable.
ArchiveWindow::ArchiveWindow(Source archive, UserMessages *messages, const QLocale &locale, QWidget *parent)
    : QDialog(parent), m_archive(std::move(archive)), m_messages(messages), m_locale(locale)
{
    setObjectName(QStringLiteral("frmArchive"));
    setWindowTitle(QStringLiteral("بایگانی صورتحساب‌ها"));
    setLayoutDirection(Qt::RightToLeft);
    setSizeGripEnabled(true);
    resize(900, 560);
    m_results.setLocale(locale);

    // Each keystroke restarts this single-shot timer, so the search runs only after keys have
    // stopped for kTypingPause ms.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kTypingPause);
    connect(&m_searchTimer, &QTimer::timeout, this, &ArchiveWindow::search);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildSearchFields());
    layout->addWidget(buildFilters());

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("archiveResults"));
    m_view->setModel(&m_results);
    m_delegate = new ArchiveResultsDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    // Rows get a little more than one line of text in height, since wrapping is off.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ArchiveResultsModel::Customer, QHeaderView::Stretch);
    header->setSectionResizeMode(ArchiveResultsModel::Company, QHeaderView::Stretch);
    header->resizeSection(ArchiveResultsModel::Number, 80);
    header->resizeSection(ArchiveResultsModel::Date, 95);
    header->resizeSection(ArchiveResultsModel::Rows, 60);
    header->resizeSection(ArchiveResultsModel::FinalAmount, 140);
    header->resizeSection(ArchiveResultsModel::Mark, 130);
    // Newest dates come first until the user sorts by another column.
    header->setSortIndicator(ArchiveResultsModel::Date, Qt::DescendingOrder);
    m_view->setSortingEnabled(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter intercepts Enter and Delete on the list before the dialog handles them; see
    // eventFilter.
    m_view->installEventFilter(this);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ArchiveWindow::showContextMenu);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this] { request(&ArchiveWindow::openRequested); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ArchiveWindow::updateActions);
    layout->addWidget(m_view, 1);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("archiveTotals"));
    QFont bold = m_totals->font();
    bold.setBold(true);
    m_totals->setFont(bold);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("archiveNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #9a3412"));
    layout->addWidget(m_totals);
    layout->addWidget(m_note);
    layout->addWidget(buildButtons());

    // With no row selected yet, the buttons start disabled. The first search then lists the newest
    // entries with no field filled.
    updateActions();
    search();
    m_customerEdit->setFocus();
}

QLineEdit *ArchiveWindow::addField(const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setClearButtonEnabled(true);
    // A keystroke only schedules a search; returnPressed below runs it at once.
    connect(edit, &QLineEdit::textChanged, this, &ArchiveWindow::searchSoon);
    // Enter searches at once instead of closing the window.
    connect(edit, &QLineEdit::returnPressed, this, &ArchiveWindow::search);
    return edit;
}

QWidget *ArchiveWindow::buildSearchFields()
{
    auto *box = new QWidget(this);
    m_numberEdit = addField(QStringLiteral("archiveNumber"));
    m_customerEdit = addField(QStringLiteral("archiveCustomer"));
    m_companyEdit = addField(QStringLiteral("archiveCompany"));
    m_rowTextEdit = addField(QStringLiteral("archiveRowText"));
    m_amountFromEdit = addField(QStringLiteral("archiveAmountFrom"));
    m_amountToEdit = addField(QStringLiteral("archiveAmountTo"));
    // Digits (Persian or ASCII) and the decimal separator; a grouping comma pasted in still reads.
    auto *amountKeys = new DigitKeysOnly(this);
    amountKeys->setDecimalPoint(m_locale);
    amountKeys->setRefusalTip(
        QStringLiteral("مبلغ فقط رقم و یک «%1» برای اعشار می‌پذیرد.")
            .arg(m_locale.decimalPoint()));
    // Amounts read left to right even inside this right-to-left window.
    for (QLineEdit *amount : {m_amountFromEdit, m_amountToEdit}) {
        amount->setLayoutDirection(Qt::LeftToRight);
        amount->installEventFilter(amountKeys);
    }
    m_rowTextEdit->setPlaceholderText(QStringLiteral("شرح یا توضیح کالا"));

    // The date fields use the same timer and Enter handling as the text fields, so every field
    // searches alike.
    const auto dateField = [this](const QString &name) {
        auto *field = new TKVCalendarEdit(m_messages, this);
        field->setObjectName(name);
        field->lineEdit()->setClearButtonEnabled(true);
        // Empty: no bound until the user gives one.
        field->SetDate(QString());
        field->lineEdit()->setPlaceholderText(QStringLiteral("۱۴۰۳/۰۱/۳۱"));
        connect(field, &TKVCalendarEdit::dateChanged, this, &ArchiveWindow::searchSoon);
        connect(field->lineEdit(), &QLineEdit::returnPressed, this, &ArchiveWindow::search);
        return field;
    };
    m_dateFromEdit = dateField(QStringLiteral("archiveDateFrom"));
    m_dateToEdit = dateField(QStringLiteral("archiveDateTo"));

    // Two rows, each with its own widths: the texts share the first, the bounds the second.
    QHBoxLayout *rows[2] = {new QHBoxLayout, new QHBoxLayout};
    // A positive width fixes the field's size; zero lets it stretch and share the rest of its row.
    const auto place = [&](int row, const QString &caption, QWidget *field, int width) {
        auto *label = new QLabel(caption, box);
        // A date field's key letter reaches the text box inside it.
        label->setBuddy(field->focusProxy() ? field->focusProxy() : field);
        rows[row]->addWidget(label);
        if (width > 0)
            field->setFixedWidth(width);
        rows[row]->addWidget(field, width > 0 ? 0 : 1);
        rows[row]->addSpacing(10);
    };
    // The & in each caption makes the following letter an Alt shortcut to the field set as its
    // buddy.
    place(0, QStringLiteral("شماره(&N):"), m_numberEdit, 110);
    place(0, QStringLiteral("مشتری(&C):"), m_customerEdit, 0);
    place(0, QStringLiteral("شرکت(&K):"), m_companyEdit, 0);
    place(0, QStringLiteral("متن ردیف‌ها(&R):"), m_rowTextEdit, 0);
    place(1, QStringLiteral("از تاریخ(&F):"), m_dateFromEdit, 130);
    place(1, QStringLiteral("تا تاریخ(&T):"), m_dateToEdit, 130);
    place(1, QStringLiteral("مبلغ نهایی از(&A):"), m_amountFromEdit, 160);
    place(1, QStringLiteral("تا مبلغ(&B):"), m_amountToEdit, 160);
    rows[1]->addStretch(1);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(rows[0]);
    column->addLayout(rows[1]);
    return box;
}

QWidget *ArchiveWindow::buildFilters()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_showVoidBox = new QCheckBox(QStringLiteral("باطل‌شده‌ها هم دیده شوند(&S)"), box);
    m_showVoidBox->setObjectName(QStringLiteral("archiveShowVoid"));
    m_onlyFlaggedBox =
        new QCheckBox(QStringLiteral("تنها ناقص‌ها و بی‌تاریخ‌ها(&D)"), box);
    m_onlyFlaggedBox->setObjectName(QStringLiteral("archiveOnlyFlagged"));
    m_onlyFlaggedBox->setToolTip(QStringLiteral(
        "صورتحساب‌هایی که پرونده‌شان در میان یک ردیف بریده شده بود یا تاریخشان "
        "تاریخ درستی نیست و در فروش شمرده نمی‌شوند"));
    // Ticking a box searches at once, without the typing pause.
    for (QCheckBox *check : {m_showVoidBox, m_onlyFlaggedBox}) {
        connect(check, &QCheckBox::toggled, this, &ArchiveWindow::search);
        row->addWidget(check);
        row->addSpacing(16);
    }
    row->addStretch(1);
    return box;
}

QWidget *ArchiveWindow::buildButtons()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [&](const QString &name, const QString &caption) {
        auto *push = new QPushButton(caption, box);
        push->setObjectName(name);
        // Enter belongs to the list (open) and the fields (search), never to a button.
        push->setAutoDefault(false);
        row->addWidget(push);
        return push;
    };
    m_openButton = button(QStringLiteral("archiveOpen"), QStringLiteral("باز کردن(&O)"));
    m_printButton = button(QStringLiteral("archivePrint"), QStringLiteral("چاپ(&P)..."));
    m_exportButton = button(QStringLiteral("archiveExport"), QStringLiteral("صادر کردن(&E)"));
    // The export button opens the menu of formats instead of acting itself.
    m_exportButton->setMenu(exportMenu());
    row->addSpacing(24);
    m_voidButton = button(QStringLiteral("archiveVoid"), QStringLiteral("باطل کردن(&V)..."));
    m_voidButton->setToolTip(QStringLiteral(
        "صورتحساب در بایگانی می‌ماند اما در جستجو، جمع‌ها و فروش شمرده نمی‌شود (کلید Delete)"));
    m_restoreButton = button(QStringLiteral("archiveRestore"), QStringLiteral("بازگرداندن(&U)..."));
    connect(m_voidButton, &QPushButton::clicked, this, &ArchiveWindow::voidSelected);
    connect(m_restoreButton, &QPushButton::clicked, this, &ArchiveWindow::restoreSelected);
    row->addSpacing(24);
    m_importButton = button(QStringLiteral("archiveImport"), QStringLiteral("بایگانی یک پوشه(&I)..."));
    m_importButton->setToolTip(QStringLiteral(
        "همه پرونده‌های تولوکس یک پوشه و زیرپوشه‌هایش بایگانی می‌شوند"));
    row->addStretch(1);
    QPushButton *close = button(QStringLiteral("archiveClose"), QStringLiteral("بستن"));
    connect(m_openButton, &QPushButton::clicked, this, [this] { request(&ArchiveWindow::openRequested); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { request(&ArchiveWindow::printRequested); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { importFolder(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return box;
}

// Built once and then reused; the context menu borrows these same actions.
QMenu *ArchiveWindow::exportMenu()
{
    if (m_exportMenu)
        return m_exportMenu;
    m_exportMenu = new QMenu(this);
    m_exportMenu->setObjectName(QStringLiteral("archiveExportMenu"));
    m_exportMenu->setLayoutDirection(Qt::RightToLeft);
    for (const Report::ExportFormat &format : Report::exportFormats()) {
        const QString name = format.name;
        // The caption is the part of the format's filter before the first '|', trimmed.
        QAction *action = m_exportMenu->addAction(format.filter.section(QLatin1Char('|'), 0, 0).trimmed());
        action->setObjectName(QStringLiteral("archiveExport_") + name);
        // The name is copied into the lambda by value, so the action keeps its own copy after the
        // loop.
        connect(action, &QAction::triggered, this, [this, name] { requestExport(name); });
    }
    return m_exportMenu;
}

void ArchiveWindow::searchSoon()
{
    m_searchTimer.start();
}

// Returns empty with *why set at the first date or amount field that does not read; an empty field
// sets no bound. Dates go through Archive::normalDate, the same form --sales uses, and amounts
// through typedAmount.
std::optional<ArchiveCriteria> ArchiveWindow::criteria(QString *why) const
{
    ArchiveCriteria criteria;
    criteria.number = m_numberEdit->text().trimmed();
    criteria.customer = m_customerEdit->text().trimmed();
    criteria.company = m_companyEdit->text().trimmed();
    criteria.rowText = m_rowTextEdit->text().trimmed();
    criteria.includeVoid = m_showVoidBox->isChecked();
    criteria.onlyFlagged = m_onlyFlaggedBox->isChecked();
    for (const auto &[field, bound] :
         {std::pair{m_dateFromEdit, &criteria.dateFrom}, std::pair{m_dateToEdit, &criteria.dateTo}}) {
        const QString typed = field->lineEdit()->text().trimmed();
        if (typed.isEmpty())
            continue;
        *bound = Archive::normalDate(typed);
        if (bound->isEmpty()) {
            *why = QStringLiteral("تاریخ «%1» هنوز درست نیست؛ %2.").arg(typed, kDateHint);
            return std::nullopt;
        }
    }
    for (const auto &[field, bound] :
         {std::pair{m_amountFromEdit, &criteria.amountFrom}, std::pair{m_amountToEdit, &criteria.amountTo}}) {
        const QString typed = field->text().trimmed();
        if (typed.isEmpty())
            continue;
        *bound = typedAmount(typed, m_locale);
        if (!*bound) {
            *why = QStringLiteral("مبلغ «%1» عدد نیست.").arg(typed);
            return std::nullopt;
        }
    }
    return criteria;
}

// Stops any pending timer, so a search started directly is not repeated when the timer would have
// fired.
void ArchiveWindow::search()
{
    m_searchTimer.stop();
    QString why;
    const std::optional<ArchiveCriteria> wanted = criteria(&why);
    if (!wanted) {
        // The list stays as it was until the field reads right.
        m_note->setText(why);
        Q_EMIT searched();
        return;
    }
    // The selection is read before the model is refilled below.
    const std::optional<ArchivedInvoice> selected = selectedInvoice();
    Archive *archive = m_archive();
    // Lists at most kListLimit entries, while the summary counts every match, so the two numbers
    // can differ.
    const auto found =
        archive ? archive->search(*wanted, kListLimit, Archive::Order::NewestFirst) : std::nullopt;
    // Void entries are listed when asked for, but never counted or added up.
    ArchiveCriteria counted = *wanted;
    counted.includeVoid = false;
    // The summary is asked for only after the search succeeds. If either step fails, the list is
    // emptied and the archive's error is shown.
    const auto summary = found ? archive->summary(counted) : std::nullopt;
    if (!found || !summary) {
        m_results.setInvoices({});
        m_totals->clear();
        m_note->setText(archive ? QStringLiteral("جستجو در بایگانی انجام نشد: %1").arg(archive->errorString())
                                : QStringLiteral("بایگانی در دسترس نیست."));
        updateActions();
        Q_EMIT searched();
        return;
    }
    m_results.setInvoices(*found);
    // An empty total means the sum is beyond the fixed-point range, so the out-of-range figures
    // are shown in its place.
    const QString sum = summary->total ? shownFigure(Totals::formatThousands(*summary->total, m_locale))
                                       : Totals::outOfRangeFigures();
    QString totals = QStringLiteral("%1 صورتحساب، جمع مبلغ نهایی: %2").arg(figures(summary->invoices), sum);
    if (wanted->includeVoid)
        totals += QStringLiteral(" (باطل‌شده‌ها در شمار و جمع نیستند)");
    m_totals->setText(totals);
    const ArchiveCriteria &asked = *wanted;
    // Whether any criterion other than the void box is set. This lets an empty result say that
    // nothing matches instead of that the archive is empty.
    const bool narrowed = !asked.number.isEmpty() || !asked.customer.isEmpty() || !asked.company.isEmpty() ||
                          !asked.rowText.isEmpty() || !asked.dateFrom.isEmpty() || !asked.dateTo.isEmpty() ||
                          asked.amountFrom || asked.amountTo || asked.onlyFlagged;
    // Example: if more invoices match than the list limit allows, the note gives both the number
    // shown and the number counted.
    if (summary->invoices > found->size())
        m_note->setText(
            QStringLiteral(
                "تنها %1 صورتحساب تازه‌تر فهرست شده است؛ "
                "برای دیدن بقیه، جستجو را دقیق‌تر کنید. شمار و جمع بالا "
                "همه %2 صورتحساب را در بر دارد.")
                .arg(figures(found->size()), figures(summary->invoices)));
    else if (summary->invoices == 0 && narrowed)
        m_note->setText(QStringLiteral("صورتحسابی با این مشخصات در بایگانی نیست."));
    else if (summary->invoices == 0)
        m_note->setText(QStringLiteral(
            "بایگانی خالی است. هر صورتحسابی که ذخیره، چاپ یا صادر شود، "
            "بایگانی می‌شود؛ صورتحساب‌های پیشین را با «بایگانی یک پوشه...» "
            "بیاورید."));
    else
        m_note->clear();
    // The same invoice stays selected when it is still found; otherwise the first listed.
    const QList<ArchivedInvoice> &listed = m_results.invoices();
    // Starts at the first row, or -1 when the list is empty, which leaves nothing selected.
    int row = listed.isEmpty() ? -1 : 0;
    for (int i = 0; selected && i < listed.size(); ++i) {
        if (listed.at(i).id == selected->id)
            row = i;
    }
    if (row >= 0)
        selectRow(row);
    updateActions();
    Q_EMIT searched();
}

void ArchiveWindow::selectRow(int row)
{
    // ClearAndSelect with Rows selects the whole row and makes it current, so selectionChanged
    // runs updateActions.
    m_view->selectionModel()->setCurrentIndex(m_results.index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
}

std::optional<ArchivedInvoice> ArchiveWindow::selectedInvoice() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // The bound check stops a stale selection from reading past the end of the model's list.
    if (rows.isEmpty() || rows.first().row() >= m_results.invoices().size())
        return std::nullopt;
    return m_results.invoices().at(rows.first().row());
}

// Open, print and export need any selection; void needs a live entry and restore a void one.
void ArchiveWindow::updateActions()
{
    const std::optional<ArchivedInvoice> chosen = selectedInvoice();
    for (QPushButton *button : {m_openButton, m_printButton, m_exportButton})
        button->setEnabled(chosen.has_value());
    m_voidButton->setEnabled(chosen && !chosen->isVoid());
    m_restoreButton->setEnabled(chosen && chosen->isVoid());
}

void ArchiveWindow::voidSelected()
{
    const std::optional<ArchivedInvoice> chosen = selectedInvoice();
    if (!chosen || chosen->isVoid())
        return;
    // Opened without blocking and deleted when closed. id and number are copied because chosen is
    // gone by the time the dialog is accepted.
    auto *dialog = new VoidEntryDialog(*chosen, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const qint64 id = chosen->id;
    const QString number = chosen->number;
    connect(dialog, &QDialog::accepted, this, [this, dialog, id, number] {
        // The archive is looked up again on acceptance, not when the dialog opened.
        Archive *archive = m_archive();
        if (!archive || !archive->voidInvoice(id, dialog->reason())) {
            m_messages->showError(
                QStringLiteral("صورتحساب %1 باطل نشد: %2.")
                    .arg(number, archive ? archive->errorString() : QStringLiteral("بایگانی در دسترس نیست")));
        }
        // Searches again whether or not voiding succeeded, so the list shows what is stored.
        search();
        m_view->setFocus();
    });
    dialog->open();
}

void ArchiveWindow::restoreSelected()
{
    const std::optional<ArchivedInvoice> chosen = selectedInvoice();
    if (!chosen || !chosen->isVoid())
        return;
    // Only an explicit Yes restores; No and Cancel both leave the entry void.
    if (m_messages->askYesNoCancel(
            QStringLiteral(
                "صورتحساب شماره «%1» (باطل شده به این دلیل: %2) بازگردانده شود؟ "
                "دوباره در جستجو، جمع‌ها و فروش شمرده می‌شود.")
                .arg(chosen->number, chosen->voidReason)) != UserMessages::Answer::Yes)
        return;
    Archive *archive = m_archive();
    if (!archive || !archive->restoreInvoice(chosen->id))
        m_messages->showError(QStringLiteral("صورتحساب %1 بازگردانده نشد: %2.")
                                  .arg(chosen->number, archive ? archive->errorString()
                                                               : QStringLiteral("بایگانی در دسترس نیست")));
    search();
}

// Emits the given signal with the selected invoice; with no selection nothing is emitted.
void ArchiveWindow::request(void (ArchiveWindow::*signal)(const ArchivedInvoice &))
{
    if (const std::optional<ArchivedInvoice> invoice = selectedInvoice())
        Q_EMIT(this->*signal)(*invoice);
}

void ArchiveWindow::requestExport(const QString &format)
{
    if (const std::optional<ArchivedInvoice> invoice = selectedInvoice())
        Q_EMIT exportRequested(*invoice, format);
}

// Right-clicking a row selects it first, so the menu's actions apply to the row clicked; a click
// outside any row shows no menu.
void ArchiveWindow::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid())
        return;
    selectRow(index.row());
    QMenu menu(this);
    menu.setLayoutDirection(Qt::RightToLeft);
    QAction *open = menu.addAction(QStringLiteral("باز کردن"));
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    connect(open, &QAction::triggered, this, [this] { request(&ArchiveWindow::openRequested); });
    connect(menu.addAction(QStringLiteral("چاپ...")), &QAction::triggered, this,
            [this] { request(&ArchiveWindow::printRequested); });
    QMenu *formats = menu.addMenu(QStringLiteral("صادر کردن"));
    // The export actions are shared with the button's menu, not copied, so both export the current
    // selection the same way.
    formats->addActions(exportMenu()->actions());
    menu.addSeparator();
    // Offers restore for a void entry and void otherwise, matching which of the two buttons is
    // enabled.
    if (selectedInvoice() && selectedInvoice()->isVoid())
        connect(menu.addAction(QStringLiteral("بازگرداندن...")), &QAction::triggered, this,
                &ArchiveWindow::restoreSelected);
    else
        connect(menu.addAction(QStringLiteral("باطل کردن...")), &QAction::triggered, this,
                &ArchiveWindow::voidSelected);
    menu.exec(m_view->viewport()->mapToGlobal(position));
}

// On the list, Enter opens the selected invoice and Delete asks to void it. Both keys are consumed
// so the dialog never acts on them.
bool ArchiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            request(&ArchiveWindow::openRequested);
            return true;
        }
        if (key == Qt::Key_Delete) {
            voidSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// An empty chosen asks the user for a folder; a non-empty one is imported without asking.
// Cancelling the folder question does nothing.
void ArchiveWindow::importFolder(const QString &chosen)
{
    const QString folder = chosen.isEmpty()
                               ? m_messages->askFolder(QStringLiteral(
                                     "پوشه‌ای را برای بایگانی انتخاب کنید"))
                               : chosen;
    if (folder.isEmpty())
        return;
    Archive *archive = m_archive();
    if (!archive) {
        m_messages->showError(QStringLiteral("بایگانی در دسترس نیست؛ پوشه بایگانی نشد."));
        return;
    }
    // A range of 0 to 0 shows a busy indicator while the folder is walked. Auto reset and auto
    // close are off, so the dialog stays up until close() below.
    QProgressDialog progress(QStringLiteral("در حال یافتن پرونده‌ها ..."),
                             QStringLiteral("انصراف"), 0, 0, this);
    progress.setObjectName(QStringLiteral("archiveImportProgress"));
    progress.setWindowTitle(QStringLiteral("بایگانی پوشه"));
    progress.setLayoutDirection(Qt::RightToLeft);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    // Lets the dialog appear before the walk, which can take a while in a large tree.
    QApplication::processEvents();
    QStringList links;
    const QStringList paths = ArchiveImport::invoiceFiles(folder, &links);
    // From here on the bar counts files, with the total found by the walk.
    progress.setMaximum(int(paths.size()));

    // One file at a time in this thread, the window answering between files: the database
    // connection belongs to this thread, and one file is a matter of milliseconds.
    ArchiveImport import(*archive, m_importDefaults);
    // Each call shows the next file, counted from 1, lets the window repaint, and returns false
    // once Cancel was pressed, which stops the import before that file.
    const ArchiveImport::Result result = import.run(paths, [&](int done, int total) {
        Q_EMIT importProgress(done, total);
        if (done < total)
            progress.setLabelText(
                QStringLiteral("پرونده %1 از %2: %3")
                    .arg(figures(done + 1), figures(total), PersianText::displayPath(paths.at(done))));
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.close();

    QStringList lines;
    // The same counts as the command-line import's summary, written in the chosen digits.
    QString counts = QStringLiteral("بایگانی شد: %1، از پیش در بایگانی: %2، رد شد: %3")
                         .arg(figures(result.filed), figures(result.known), figures(result.skipped.size()));
    if (!links.isEmpty())
        counts += QStringLiteral("، پیوند دنبال‌نشده: %1").arg(figures(links.size()));
    if (!result.warnings.isEmpty())
        counts += QStringLiteral("، بایگانی‌شده با هشدار: %1")
                      .arg(figures(result.warnings.size()));
    lines.append(counts);
    if (result.cancelled)
        lines.append(QStringLiteral("بایگانی پیش از پایان متوقف شد؛ آنچه پیش از انصراف بایگانی شد، "
                                    "در بایگانی ماند. بار دیگر همین پوشه را بایگانی کنید تا بقیه هم "
                                    "بایگانی شوند."));
    if (!result.error.isEmpty())
        lines.append(QStringLiteral("بایگانی به خطا خورد و متوقف شد: %1").arg(result.error));
    // Adds a titled section with up to kSkippedShown files, then how many more; an empty list adds
    // nothing. Example: 20 skipped files show 15 names and one line for the other 5.
    const auto list = [&](const QString &title, const QList<ArchiveImport::Skipped> &files) {
        if (files.isEmpty())
            return;
        lines.append(title);
        for (int i = 0; i < files.size() && i < kSkippedShown; ++i)
            lines.append(QStringLiteral("«%1»: %2")
                             .arg(PersianText::displayPath(files.at(i).path), files.at(i).reason));
        if (files.size() > kSkippedShown)
            lines.append(QStringLiteral("و %1 پرونده دیگر.").arg(figures(files.size() - kSkippedShown)));
    };
    list(QStringLiteral("این پرونده‌ها بایگانی نشدند:"), result.skipped);
    QList<ArchiveImport::Skipped> linkLines;
    // Each unfollowed link is listed with the same fixed reason as on the command line.
    for (const QString &link : std::as_const(links))
        linkLines.append({link, ArchiveImport::linkReason()});
    list(QStringLiteral("این پیوندهای نمادین دنبال نشدند:"), linkLines);
    list(QStringLiteral("این پرونده‌ها بایگانی شدند، اما:"), result.warnings);
    // When no invoice file was found, that is said first, above the counts.
    if (paths.isEmpty())
        lines.prepend(QStringLiteral("در این پوشه پرونده تولوکسی (.KVT) نیست."));
    const QString message = lines.join(QLatin1Char('\n'));
    // Shown as an error only when the import stopped on an error; skips and warnings alone are
    // information.
    if (result.error.isEmpty())
        m_messages->showInformation(message);
    else
        m_messages->showError(message);
    // Searches again so the newly filed invoices appear in the list.
    search();
}
