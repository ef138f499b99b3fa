#include "archive/ServerAddress.h"

#include "core/PersianText.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace {

const QString kSslMode = QStringLiteral("sslmode");
const QString kSslRootCert = QStringLiteral("sslrootcert");
const QString kConnectTimeout = QStringLiteral("connect_timeout");
const QString kApplicationName = QStringLiteral("application_name");
// The server keeps the first 63 bytes of the name.
constexpr qsizetype kMaxApplicationName = 63;

QString malformed()
{
    return QStringLiteral(
        "نشانی پایگاه داده درست نیست؛ نمونه‌ها: sqlite:/مسیر/tolvex.sqlite یا postgresql://کاربر@میزبان:5432/پایگاه");
}

QString passwordRefused()
{
    return QStringLiteral(
        "گذرواژه در نشانی پایگاه داده نوشته نمی‌شود؛ آن را در پرونده گذرواژه PostgreSQL "
        "(‎~/.pgpass) بگذارید");
}

// Once QUrl has fully encoded the query it is ASCII, so toLatin1 loses nothing;
// fromPercentEncoding then reads the escapes, so /a%26b decodes to /a&b.
QString decoded(const QString &encoded)
{
    return QUrl::fromPercentEncoding(encoded.toLatin1());
}

// Qt's driver reads ';' between options as a space, even inside quotes, and a control
// character has no place in any of them.
bool hasForbiddenCharacter(const QString &value)
{
    // QChar::Other_Control covers the C0 and C1 control codes, tab and newline among them.
    for (const QChar c : value) {
        if (c == QLatin1Char(';') || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool isPrintableLatin(const QString &value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A Persian reason naming the option when its value is not one libpq should get; the value
// as libpq should get it otherwise (whole numbers in their plain form).
std::optional<QString> checkedValue(const QString &name, const QString &value, QString *error)
{
    // An option written with no '=', or with nothing after it, arrives here with an empty value
    // and is refused.
    if (value.isEmpty()) {
        *error = QStringLiteral("گزینه %1 در نشانی پایگاه داده مقدار ندارد").arg(name);
        return std::nullopt;
    }
    if (hasForbiddenCharacter(value)) {
        *error =
            QStringLiteral(
                "مقدار گزینه %1 نویسه «;» یا نویسه‌ای کنترلی دارد که در اتصال پذیرفته نیست")
                .arg(name);
        return std::nullopt;
    }
    // The mode must match one entry of sslModes exactly, in lower case.
    if (name == kSslMode && !ServerAddress::sslModes().contains(value)) {
        *error = QStringLiteral("مقدار «%1» برای sslmode درست نیست؛ یکی از disable، allow، prefer، require، "
                                "verify-ca یا verify-full را بنویسید")
                     .arg(value);
        return std::nullopt;
    }
    // Only one to three ASCII digits count; anything else becomes 0, which falls below the
    // minimum. So '1000', '-5' and '5s' all get the same refusal.
    if (name == kConnectTimeout) {
        bool digits = value.size() <= 3;
        for (const QChar c : value)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int seconds = digits ? value.toInt() : 0;
        if (seconds < ServerAddress::kMinConnectTimeout || seconds > ServerAddress::kMaxConnectTimeout) {
            *error = QStringLiteral("مقدار «%1» برای connect_timeout درست نیست؛ عددی درست از ۲ تا ۶۰۰ "
                                    "(ثانیه) بنویسید")
                         .arg(value);
            return std::nullopt;
        }
        // The number is written back in its plain form, so '030' is kept as '30'.
        return QString::number(seconds);
    }
    // The length limit counts characters, and these equal bytes here, because only printable ASCII
    // passes the check before it.
    if (name == kApplicationName && (!isPrintableLatin(value) || value.size() > kMaxApplicationName)) {
        *error =
            QStringLiteral(
                "مقدار «%1» برای application_name درست نیست؛ تنها حرف‌ها، رقم‌ها و "
                "نشانه‌های لاتین، تا ۶۳ نویسه")
                .arg(value);
        return std::nullopt;
    }
    return value;
}

// libpq's quoting: inside single quotes a backslash escapes the quote and itself.
QString quoted(QString value)
{
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled itself. it's becomes 'it\'s', and a\b becomes 'a\\b'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

const QStringList &ServerAddress::sslModes()
{
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

const QStringList &ServerAddress::optionNames()
{
    static const QStringList names{kSslMode, kSslRootCert, kConnectTimeout, kApplicationName};
    return names;
}

QString ServerAddress::malformedReason()
{
    return malformed();
}

QString ServerAddress::passwordReason()
{
    return passwordRefused();
}

std::optional<ServerAddress> ServerAddress::parse(const QString &text, QString *error)
{
    // StrictMode makes QUrl mark stray characters as invalid instead of correcting them, so the
    // isValid check below refuses a mistyped address.
    const QUrl url(text, QUrl::StrictMode);
    // The path without its leading slash is the database name; the check below refuses an empty
    // name or one containing a further '/'.
    const QString name = url.path().mid(1);
    const bool postgres =
        url.scheme() == QLatin1String("postgresql") || url.scheme() == QLatin1String("postgres");
    if (!postgres || !url.isValid() || url.host().isEmpty() || name.isEmpty() ||
        name.contains(QLatin1Char('/')) || url.hasFragment()) {
        *error = malformed();
        return std::nullopt;
    }
    // A password after the user name is refused here; one given as a query option is refused in
    // the loop below.
    if (!url.password().isEmpty()) {
        *error = passwordRefused();
        return std::nullopt;
    }
    ServerAddress address;
    address.host = url.host();
    address.port = url.port(kDefaultPort);
    address.database = name;
    address.user = url.userName();
    QSet<QString> seen;
    // The query is split while still encoded, so an '&' or '=' written as %26 or %3D inside a
    // value stays in it. Each part is decoded only after the split.
    const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QString option = decoded(equals < 0 ? item : item.left(equals));
        const QString value = equals < 0 ? QString() : decoded(item.mid(equals + 1));
        // Unlike the known names below, the password check ignores case, so 'Password=' is refused
        // as a password and not as an unknown option.
        if (option.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0) {
            *error = passwordRefused();
            return std::nullopt;
        }
        if (!optionNames().contains(option)) {
            *error =
                QStringLiteral(
                    "گزینه «%1» در نشانی پایگاه داده پذیرفته نیست؛ گزینه‌های پذیرفته: "
                    "sslmode، sslrootcert، connect_timeout و application_name")
                    .arg(option);
            return std::nullopt;
        }
        if (seen.contains(option)) {
            *error = QStringLiteral("گزینه %1 در نشانی پایگاه داده دو بار آمده است").arg(option);
            return std::nullopt;
        }
        seen.insert(option);
        const std::optional<QString> checked = checkedValue(option, value, error);
        if (!checked)
            return std::nullopt;
        address.m_options.append({option, *checked});
    }
    return address;
}

QString ServerAddress::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    QStringList items;
    for (const auto &[name, value] : m_options)
        items.append(name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value, "/")));
    if (!items.isEmpty())
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    // Encoded whole: a space or a quote in a value reads back as the same value.
    return url.toString(QUrl::FullyEncoded);
}

QString ServerAddress::connectOptions() const
{
    QStringList parts;
    // With no connect_timeout option, the default goes first. For example, an address with only
    // sslmode=require gives connect_timeout='5' sslmode='require'.
    if (option(kConnectTimeout).isEmpty())
        parts.append(kConnectTimeout + QLatin1Char('=') + quoted(QString::number(kDefaultConnectTimeout)));
    for (const auto &[name, value] : m_options)
        parts.append(name + QLatin1Char('=') + quoted(value));
    return parts.join(QLatin1Char(' '));
}

QString ServerAddress::fileProblem() const
{
    const QString path = option(kSslRootCert);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // A missing file and an unreadable one get different reasons; when no sslrootcert is set the
    // result is empty.
    if (!info.exists())
        return QStringLiteral("پرونده گواهی ریشه (sslrootcert) پیدا نشد: %1")
            .arg(PersianText::displayPath(path));
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral(
                   "پرونده گواهی ریشه (sslrootcert) خوانده نمی‌شود: %1")
            .arg(PersianText::displayPath(path));
    return {};
}

QString ServerAddress::option(const QString &name) const
{
    // Returns the first match, or an empty text when the option is absent, and callers read that
    // as unset.
    for (const auto &[key, value] : m_options) {
        if (key == name)
            return value;
    }
    return {};
}

void ServerAddress::setSslMode(const QString &mode)
{
    setOption(kSslMode, mode);
}

void ServerAddress::setRootCertificate(const QString &path)
{
    setOption(kSslRootCert, path);
}

void ServerAddress::setConnectTimeout(int seconds)
{
    setOption(kConnectTimeout, QString::number(seconds));
}

void ServerAddress::setApplicationName(const QString &name)
{
    setOption(kApplicationName, name);
}

void ServerAddress::setOption(const QString &name, const QString &value)
{
    // The old entry is removed first, so setting an option moves it to the end of the order and
    // never leaves two entries with one name.
    m_options.removeIf([&name](const std::pair<QString, QString> &entry) { return entry.first == name; });
    if (!value.isEmpty())
        m_options.append({name, value});
}
