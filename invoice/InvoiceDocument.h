#pragma once

#include "InvoiceItemsModel.h"

#include <array>
#include <QObject>

// The invoice being edited: its header fields, amounts and notes, its line items, the file
// it belongs to and whether it has unsaved changes. Windows show it and forward edits.
class InvoiceDocument : public QObject
{
    Q_OBJECT
public:
    enum class Field {
        Number,
        Date,
        CustomerName,
        Company,
        Address,
        LogoPath,
        Discount,
        Costs,
        Status,
        Notes,
        Currency,
    };
    static constexpr int FieldCount = int(Field::Currency) + 1;

    explicit InvoiceDocument(QObject *parent = nullptr);

    QString text(Field field) const;
    // Changing the invoice number, customer, company or address marks the invoice modified,
    // whoever changes it; the other fields are not part of that rule.
    void setText(Field field, const QString &text);
    static bool marksModified(Field field);

    InvoiceItemsModel *items() { return &m_items; }
    const InvoiceItemsModel *items() const { return &m_items; }

    QString currentFile() const { return m_currentFile; }
    void setCurrentFile(const QString &path);
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // The line items of a new invoice: one empty row, no footer texts.
    void resetItems();

Q_SIGNALS:
    void textChanged(InvoiceDocument::Field field, const QString &text);
    void modifiedChanged(bool modified);
    void currentFileChanged(const QString &path);

private:
    std::array<QString, FieldCount> m_fields;
    InvoiceItemsModel m_items;
    QString m_currentFile;
    bool m_modified = false;
};
