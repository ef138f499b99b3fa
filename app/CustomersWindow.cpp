/*
 * A dialog that lists the customers matching a search and edits one of them in a form, saving or
 * deleting through the Customers archive at once. The list and the form are tied by m_shownId:
 * refreshList reselects the shown customer, and listChosen loads a row the user picks through
 * showCustomer. Choosing another row, starting a new customer and closing each pass through
 * mayLeaveForm, which asks about the edits m_modified records. fillForm sets m_filling while it
 * writes the fields, so its own text changes are not counted as edits, and refreshList sets
 * m_listing, so its reselection is not taken as the user's choice.
 */
#include "app/CustomersWindow.h"

#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "widgets/IsolatedTextDelegate.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Enough for any shop to scroll through; a search narrows a longer list.
constexpr int kListLimit = 500;

// Fields that are not digits inherit the window's right-to-left direction, which the constructor
// sets before buildWindow runs.
QLineEdit *makeEdit(const QString &name, QWidget *parent, bool digits = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Codes and numbers read left to right whatever the digits.
    if (digits)
        edit->setLayoutDirection(Qt::LeftToRight);
    return edit;
}

} // namespace

// m_listModel is built from m_customers, which the header declares first and so is built first;
// swapping the two members would hand the model an unbuilt object.
CustomersWindow::CustomersWindow(Database &database, UserMessages *messages, QWidget *parent)
    : QDialog(parent), m_customers(database), m_listModel(m_customers), m_messages(messages)
{
    setObjectName(QStringLiteral("frmCustomers"));
    setWindowTitle(QStringLiteral("مشتریان"));
    setLayoutDirection(Qt::RightToLeft);
    buildWindow();
    resize(820, 460);
    setMinimumSize(560, 360);
    // buildWindow must come first: refreshList reads the search field and selects in the list.
    // showCustomer(0) then finds nothing modified, so it never asks and opens on an empty
    // new-customer form.
    refreshList();
    showCustomer(0);
}

void CustomersWindow::buildWindow()
{
    auto *layout = new QHBoxLayout(this);

    auto *listSide = new QVBoxLayout;
    auto *searchRow = new QHBoxLayout;
    m_searchEdit = makeEdit(QStringLiteral("edtSearch"), this);
    m_searchEdit->setPlaceholderText(QStringLiteral("بخشی از نام یا شرکت"));
    m_searchEdit->setClearButtonEnabled(true);
    auto *searchLabel = new QLabel(QStringLiteral("جستجو(&F):"), this);
    // The buddy lets the label's mnemonic move the focus into the search field.
    searchLabel->setBuddy(m_searchEdit);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_searchEdit, 1);
    listSide->addLayout(searchRow);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("tblCustomers"));
    m_list->setModel(&m_listModel);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 8);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(CustomersModel::Name, 190);
    // Tab leaves the list for the next widget instead of walking its cells.
    m_list->setTabKeyNavigation(false);
    // A Latin name keeps its order in the right-to-left cells.
    m_list->setItemDelegate(new IsolatedTextDelegate(m_list));
    listSide->addWidget(m_list, 1);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("lblCount"));
    listSide->addWidget(m_countLabel);
    // The stretch factors 5 here and 6 below share the width between list and form.
    layout->addLayout(listSide, 5);

    auto *formSide = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_nameEdit = makeEdit(QStringLiteral("edtName"), this);
    m_companyEdit = makeEdit(QStringLiteral("edtCompany"), this);
    m_addressEdit = makeEdit(QStringLiteral("edtAddress"), this);
    m_phoneEdit = makeEdit(QStringLiteral("edtPhone"), this, true);
    m_nationalIdEdit = makeEdit(QStringLiteral("edtNationalId"), this, true);
    m_economicCodeEdit = makeEdit(QStringLiteral("edtEconomicCode"), this, true);
    m_postalCodeEdit = makeEdit(QStringLiteral("edtPostalCode"), this, true);
    m_nationalIdEdit->setPlaceholderText(QStringLiteral("۱۰ رقم"));
    m_postalCodeEdit->setPlaceholderText(QStringLiteral("۱۰ رقم"));
    m_economicCodeEdit->setPlaceholderText(QStringLiteral("فقط رقم"));
    const std::pair<QString, QLineEdit *> fields[] = {
        {QStringLiteral("نام(&N):"), m_nameEdit},
        {QStringLiteral("شرکت(&K):"), m_companyEdit},
        {QStringLiteral("نشانی(&A):"), m_addressEdit},
        {QStringLiteral("تلفن(&T):"), m_phoneEdit},
        {QStringLiteral("شناسه ملی(&I):"), m_nationalIdEdit},
        {QStringLiteral("کد اقتصادی(&E):"), m_economicCodeEdit},
        {QStringLiteral("کد پستی(&P):"), m_postalCodeEdit},
    };
    for (const auto &[label, edit] : fields) {
        form->addRow(label, edit);
        // textChanged fires for setText as well as for typing, so without the m_filling test every
        // fillForm would mark the form modified.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_filling)
                m_modified = true;
        });
    }
    formSide->addLayout(form);
    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName(QStringLiteral("lblState"));
    m_stateLabel->setWordWrap(true);
    formSide->addWidget(m_stateLabel);
    formSide->addStretch(1);

    auto *buttons = new QHBoxLayout;
    const auto makeButton = [this, buttons](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        // No button becomes the dialog's default, so Enter in a field runs only the save wired to
        // returnPressed below.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    QPushButton *newButton = makeButton(QStringLiteral("btnNew"), QStringLiteral("مشتری تازه(&W)"));
    QPushButton *saveButton = makeButton(QStringLiteral("btnSave"), QStringLiteral("ذخیره(&S)"));
    m_deleteButton = makeButton(QStringLiteral("btnDelete"), QStringLiteral("حذف(&D)"));
    buttons->addStretch(1);
    QPushButton *closeButton = makeButton(QStringLiteral("btnClose"), QStringLiteral("بستن(&B)"));
    formSide->addLayout(buttons);
    layout->addLayout(formSide, 6);

    // The list is searched again on each change of the search text.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &CustomersWindow::refreshList);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CustomersWindow::listChosen);
    connect(newButton, &QPushButton::clicked, this, [this] {
        // The name field takes the focus only when the user did not stay with unsaved changes.
        if (showCustomer(0))
            m_nameEdit->setFocus();
    });
    connect(saveButton, &QPushButton::clicked, this, &CustomersWindow::saveCustomer);
    connect(m_deleteButton, &QPushButton::clicked, this, &CustomersWindow::deleteCustomer);
    // Goes through reject, so closing asks about unsaved changes too.
    connect(closeButton, &QPushButton::clicked, this, &CustomersWindow::reject);
    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, &CustomersWindow::saveCustomer);
    // Enter in a field saves, as the button beside it would.
    for (QLineEdit *edit : {m_nameEdit, m_companyEdit, m_addressEdit, m_phoneEdit, m_nationalIdEdit,
                            m_economicCodeEdit, m_postalCodeEdit})
        connect(edit, &QLineEdit::returnPressed, this, &CustomersWindow::saveCustomer);
}

void CustomersWindow::refreshList()
{
    // selectRow below emits selectionChanged; m_listing makes listChosen ignore it.
    m_listing = true;
    const bool found = m_listModel.find(m_searchEdit->text(), kListLimit);
    // rowOf runs even when the search failed, but a row is selected only for a good result. A
    // shown customer the search no longer matches leaves no row selected.
    if (const int shown = m_listModel.rowOf(m_shownId); found && shown >= 0)
        m_list->selectRow(shown);
    m_listing = false;
    if (!found) {
        m_countLabel->setText(QStringLiteral("فهرست مشتریان خوانده نشد: %1").arg(m_listModel.errorString()));
        return;
    }
    // When the model reports more than it listed, the count is the limit, 500, with a hint to
    // narrow the search. An empty list says whether there are no customers at all (empty search)
    // or none matching.
    if (m_listModel.hasMore())
        m_countLabel->setText(
            QStringLiteral("%1 مشتری نخست؛ برای دیدن بقیه جستجو کنید").arg(shownCount(kListLimit)));
    else if (m_listModel.rowCount() == 0)
        m_countLabel->setText(
            m_searchEdit->text().trimmed().isEmpty()
                ? QStringLiteral("هنوز مشتری‌ای نیست")
                : QStringLiteral("مشتری‌ای با این نام یا شرکت نیست"));
    else
        m_countLabel->setText(QStringLiteral("%1 مشتری").arg(shownCount(m_listModel.rowCount())));
}

void CustomersWindow::setPersianDigits(bool on)
{
    m_persianDigits = on;
    // Refreshed so the count label is written again in the chosen digits.
    refreshList();
}

QString CustomersWindow::shownCount(qsizetype count) const
{
    return PersianText::shownFigure(QString::number(count), m_persianDigits);
}

void CustomersWindow::listChosen()
{
    // Also reached when a selection is cleared, hence the empty check.
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (m_listing || selected.isEmpty())
        return;
    const qint64 id = m_listModel.customers().at(selected.first().row()).id;
    // Choosing the customer already shown reloads nothing and asks nothing.
    if (id == m_shownId)
        return;
    // m_shownId is unchanged when showCustomer refuses, so refreshList puts the selection back on
    // the customer the form still holds.
    if (!showCustomer(id)) {
        // The user went back to the changes: the list shows their customer again.
        refreshList();
    }
}

bool CustomersWindow::mayLeaveForm()
{
    if (!m_modified)
        return true;
    switch (m_messages->askYesNoCancel(QStringLiteral("تغییرات این مشتری ذخیره شود؟"))) {
    case UserMessages::Answer::Yes:
        // Leaving is allowed only when the save succeeds; a refused save keeps the user on the
        // form.
        return saveCustomer();
    case UserMessages::Answer::No:
        // The edits are dropped by the caller, which overwrites the fields.
        return true;
    case UserMessages::Answer::Cancel:
        break;
    }
    return false;
}

bool CustomersWindow::showCustomer(qint64 id)
{
    // The question comes before the read, so Yes saves the old customer even if reading the new
    // one then fails.
    if (!mayLeaveForm())
        return false;
    Customer customer;
    if (id != 0) {
        const std::optional<Customer> stored = m_customers.customer(id);
        if (!stored) {
            // On a failed read the form keeps what it showed, and the list is refreshed in case
            // the customer is gone.
            m_messages->showError(QStringLiteral("مشتری خوانده نشد: %1.").arg(m_customers.errorString()));
            refreshList();
            return false;
        }
        customer = *stored;
    }
    fillForm(customer);
    // The state line says a new customer for id 0 and is cleared for a stored one.
    m_stateLabel->setText(id == 0 ? QStringLiteral("مشتری تازه") : QString());
    return true;
}

void CustomersWindow::fillForm(const Customer &customer)
{
    m_filling = true;
    // m_modified is cleared after the writes, and m_filling only at the end, so no write can leave
    // the form marked modified.
    m_shownId = customer.id;
    m_nameEdit->setText(customer.name);
    m_companyEdit->setText(customer.company);
    m_addressEdit->setText(customer.address);
    m_phoneEdit->setText(customer.phone);
    m_nationalIdEdit->setText(customer.nationalId);
    m_economicCodeEdit->setText(customer.economicCode);
    m_postalCodeEdit->setText(customer.postalCode);
    // An unsaved customer has nothing to delete.
    m_deleteButton->setEnabled(customer.id != 0);
    m_modified = false;
    m_filling = false;
}

Customer CustomersWindow::formCustomer() const
{
    Customer customer;
    // The id is the shown customer's, 0 for a new one, so save knows which stored customer the
    // form stands for.
    customer.id = m_shownId;
    customer.name = m_nameEdit->text();
    customer.company = m_companyEdit->text();
    customer.address = m_addressEdit->text();
    customer.phone = m_phoneEdit->text();
    customer.nationalId = m_nationalIdEdit->text();
    customer.economicCode = m_economicCodeEdit->text();
    customer.postalCode = m_postalCodeEdit->text();
    return customer;
}

bool CustomersWindow::saveCustomer()
{
    Customer customer = formCustomer();
    // On failure the form keeps the typed text and m_modified stays set, so the changes are still
    // offered for saving later.
    if (!m_customers.save(customer)) {
        m_messages->showError(QStringLiteral("مشتری ذخیره نشد: %1.").arg(m_customers.errorString()));
        return false;
    }
    // The form is refilled from the customer as save left it, and the list refreshed so it shows
    // the saved name and selects it.
    fillForm(customer);
    m_stateLabel->setText(QStringLiteral("«%1» ذخیره شد").arg(customer.name));
    refreshList();
    return true;
}

void CustomersWindow::deleteCustomer()
{
    if (m_shownId == 0)
        return;
    // The name comes from the form as typed, read before the form is emptied.
    const Customer customer = formCustomer();
    const QString question =
        QStringLiteral(
            "مشتری «%1» از فهرست مشتریان حذف شود؟ صورتحساب‌های بایگانی‌شده‌اش می‌مانند.")
            .arg(customer.name);
    // Both No and Cancel keep the customer.
    if (m_messages->askYesNoCancel(question) != UserMessages::Answer::Yes)
        return;
    if (!m_customers.remove(m_shownId)) {
        m_messages->showError(QStringLiteral("مشتری حذف نشد: %1.").arg(m_customers.errorString()));
        return;
    }
    // The form is emptied without asking about unsaved edits; the state line reports the deletion
    // rather than a new customer.
    fillForm(Customer());
    m_stateLabel->setText(QStringLiteral("«%1» حذف شد").arg(customer.name));
    refreshList();
}

void CustomersWindow::reject()
{
    // In QDialog, Escape and the window's close box also come here, so every way of closing asks
    // first.
    if (mayLeaveForm())
        QDialog::reject();
}
