/*
 * Holds the one table that maps each Setting to its section and its control-and-property key in
 * the settings file. The table is built on first use and kept for the rest of the program. keys
 * hands out the whole table in file order. key finds one entry by walking that table. The section
 * and property strings are shared statics, so many rows reuse the same text.
 */
#include "services/SettingsKeys.h"

namespace SettingsKeys {

const QList<Key> &keys()
{
    // Function-local statics are initialised once, on the first call; under C++11 that first
    // initialisation is thread-safe. The table below is built after these strings, so it can refer
    // to them.
    static const QString defaults = QStringLiteral("Defaults");
    static const QString text = QStringLiteral("Text");
    static const QString value = QStringLiteral("Value");
    static const QString checked = QStringLiteral("Checked");
    // Each of the 26 Setting values has exactly one row here, so key always finds a match.
    static const QList<Key> table{
        {Setting::Logo, defaults, QStringLiteral("txtimgArm"), text},
        {Setting::Address, defaults, QStringLiteral("edtAdr"), text},
        {Setting::CustomerName, defaults, QStringLiteral("edtCustName"), text},
        {Setting::Company, defaults, QStringLiteral("edtCompany"), text},
        {Setting::Currency, defaults, QStringLiteral("cmbPriceUnit"), text},
        {Setting::MarginBottom, defaults, QStringLiteral("spnBotton"), value},
        {Setting::MarginLeft, defaults, QStringLiteral("spnLeft"), value},
        {Setting::MarginRight, defaults, QStringLiteral("spnRight"), value},
        {Setting::MarginTop, defaults, QStringLiteral("spnTop"), value},
        {Setting::AutoCorrect, defaults, QStringLiteral("actAutoCorrect"), checked},
        {Setting::AutoMultiply, defaults, QStringLiteral("actAutoMulti"), checked},
        {Setting::PersianLetters, defaults, QStringLiteral("actPersianLetters"), checked},
        {Setting::PersianDigits, defaults, QStringLiteral("actPersianDigits"), checked},
        {Setting::PageTotals, defaults, QStringLiteral("actPageTotals"), checked},
        {Setting::InvoiceNumber, QStringLiteral("Actives"), QStringLiteral("edtNumber"), text},
        {Setting::RecentFiles, QStringLiteral("Recents"), QStringLiteral("lstRecents"),
         QStringLiteral("Items")},
        // The archive's server; its password stays in the user's PostgreSQL password file.
        {Setting::DatabaseKind, QStringLiteral("Archive"), QStringLiteral("cmbDatabase"), text},
        {Setting::DatabaseHost, QStringLiteral("Archive"), QStringLiteral("edtDbHost"), text},
        {Setting::DatabasePort, QStringLiteral("Archive"), QStringLiteral("spnDbPort"), value},
        {Setting::DatabaseName, QStringLiteral("Archive"), QStringLiteral("edtDbName"), text},
        {Setting::DatabaseUser, QStringLiteral("Archive"), QStringLiteral("edtDbUser"), text},
        {Setting::DatabaseSslMode, QStringLiteral("Archive"), QStringLiteral("cmbDbSslMode"), text},
        {Setting::DatabaseRootCertificate, QStringLiteral("Archive"), QStringLiteral("edtDbSslRootCert"),
         text},
        {Setting::DatabaseConnectTimeout, QStringLiteral("Archive"), QStringLiteral("spnDbTimeout"), value},
        {Setting::DatabaseApplicationName, QStringLiteral("Archive"), QStringLiteral("edtDbAppName"), text},
        {Setting::GoodsInDatabase, QStringLiteral("Warehouse"), QStringLiteral("actGoodsInDatabase"),
         checked},
    };
    // Returned by reference: the entries callers hold live until the program ends.
    return table;
}

const Key &key(Setting setting)
{
    // A linear scan over the rows. For example, key(Setting::PageTotals) stops at the fourteenth
    // row, whose name() is "actPageTotals.Checked".
    for (const Key &entry : keys()) {
        if (entry.setting == setting)
            return entry;
    }
    // Reached only for a Setting without a row. The macro marks this spot unreachable to the
    // compiler instead of returning a value.
    Q_UNREACHABLE();
}

} // namespace SettingsKeys
