#include "InvoiceDocument.h"

InvoiceDocument::InvoiceDocument(QObject *parent) : QObject(parent)
{
    m_fields[int(Field::Discount)] = QStringLiteral("0");
    m_fields[int(Field::Costs)] = QStringLiteral("0");
    m_fields[int(Field::Status)] = QStringLiteral("-");
}

QString InvoiceDocument::text(Field field) const
{
    return m_fields.at(int(field));
}

bool InvoiceDocument::marksModified(Field field)
{
    return field == Field::Number || field == Field::CustomerName || field == Field::Company ||
           field == Field::Address;
}

void InvoiceDocument::setText(Field field, const QString &text)
{
    QString &current = m_fields[int(field)];
    if (current == text)
        return;
    current = text;
    if (marksModified(field))
        setModified(true);
    Q_EMIT textChanged(field, text);
}

void InvoiceDocument::setCurrentFile(const QString &path)
{
    if (m_currentFile == path)
        return;
    m_currentFile = path;
    Q_EMIT currentFileChanged(path);
}

void InvoiceDocument::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    Q_EMIT modifiedChanged(modified);
}

void InvoiceDocument::resetItems()
{
    m_items.setItems({InvoiceItem{}});
    for (int column = InvoiceItemsModel::ColDescription; column < InvoiceItemsModel::ColumnCount; ++column)
        m_items.setFooter(column, QString());
}
