#pragma once

#include <QList>
#include <QString>

// Every setting kept in options.ini. A key is the object name of the control that shows the
// setting and the property stored ("txtimgArm.Text") under its section; users' files hold
// these names, so they never change. The window binds its controls from this table and the
// command line reads the saved defaults from it.
namespace SettingsKeys {

enum class Setting {
    Logo,
    Address,
    CustomerName,
    Company,
    Currency,
    MarginBottom,
    MarginLeft,
    MarginRight,
    MarginTop,
    AutoCorrect,
    AutoMultiply,
    PersianLetters,
    PersianDigits,
    PageTotals,
    InvoiceNumber,
    RecentFiles,
    DatabaseKind,
    DatabaseHost,
    DatabasePort,
    DatabaseName,
    DatabaseUser,
    DatabaseSslMode,
    DatabaseRootCertificate,
    DatabaseConnectTimeout,
    DatabaseApplicationName,
    GoodsInDatabase,
};

struct Key
{
    Setting setting;
    QString section;   // "Defaults", "Actives", "Recents", "Archive" or "Warehouse"
    QString component; // the object name of the control
    QString property;  // "Text", "Value", "Checked" or "Items"

    QString name() const { return component + QLatin1Char('.') + property; }
};

// In the order the settings file lists them.
const QList<Key> &keys();
const Key &key(Setting setting);

} // namespace SettingsKeys
