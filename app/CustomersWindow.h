#pragma once

#include "archive/Customers.h"
#include "archive/CustomersModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class UserMessages;

// The customers window: a list searched as the user types (letter forms folded) beside a form
// of the customer's seven fields. Save and delete act on the database at once; a field that is
// not valid is refused with the reason, never changed.
class CustomersWindow : public QDialog
{
    Q_OBJECT
public:
    CustomersWindow(Database &database, UserMessages *messages, QWidget *parent = nullptr);

    // The list for the search text; the shown customer stays chosen when still listed.
    void refreshList();
    // Counts in Persian digits or ASCII ones, as the main window's setting says; what the
    // customers' fields hold is shown as typed.
    void setPersianDigits(bool on);
    // Shows the customer in the form (a new, empty one for id 0), asking first about changes
    // not saved; false when the user stayed with them.
    bool showCustomer(qint64 id);
    bool saveCustomer();
    void deleteCustomer();
    // The customer the form shows, as typed.
    Customer formCustomer() const;
    bool isFormModified() const { return m_modified; }

protected:
    void reject() override;

private:
    void buildWindow();
    void fillForm(const Customer &customer);
    void listChosen();
    QString shownCount(qsizetype count) const;
    // Whether the form may be left: saved, discarded, or nothing to save.
    bool mayLeaveForm();

    Customers m_customers;
    CustomersModel m_listModel;
    UserMessages *m_messages;
    QLineEdit *m_searchEdit = nullptr;
    QTableView *m_list = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_stateLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_companyEdit = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_phoneEdit = nullptr;
    QLineEdit *m_nationalIdEdit = nullptr;
    QLineEdit *m_economicCodeEdit = nullptr;
    QLineEdit *m_postalCodeEdit = nullptr;
    QPushButton *m_deleteButton = nullptr;
    qint64 m_shownId = 0;
    bool m_modified = false;
    bool m_filling = false;
    // While the list is filled again, its selection is not the user's choice.
    bool m_listing = false;
    bool m_persianDigits = false;
};
