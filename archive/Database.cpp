#include "archive/Database.h"

#include "archive/DatabaseEngine.h"
#include "archive/ServerAddress.h"
#include "archive/SqlStatement.h"
#include "archive/SqlText.h"
#include "core/SafeFile.h"
#include "core/TextFolding.h"

#include <atomic>
#include <functional>
#include <optional>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QStandardPaths>
#include <QVariant>

#include <libpq-fe.h>
#include <sys/socket.h>

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");
const QString kPostgresDriver = QStringLiteral("QPSQL");

// A server that stops answering is found out by TCP: keep-alives while the connection is
// idle, a limit on data it does not acknowledge while a statement is sent; and the server
// gives up a statement that runs too long, such as one waiting for a lock.
const QString kServerTimeouts = QStringLiteral(
    "keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3 tcp_user_timeout=30000");
constexpr int kStatementSeconds = 60;

QString engineTextOf(const QSqlError &error)
{
    return (error.databaseText() + QLatin1Char(' ') + error.driverText()).trimmed();
}

// A value in libpq's connection string: quoted, its quotes and backslashes escaped.
QString conninfoValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Two counters opening an old database at the same moment wait for each other here instead
// of both trying to add the same tables; the number only has to be ours.
constexpr qint64 kMigrationLock = 0x546f6c76;

// The schema writes %ID% for a column of ids the database assigns, spelled by the engine.
QString withIdType(QString statement, Database::Engine engine)
{
    return statement.replace(QStringLiteral("%ID%"), DatabaseEngine::of(engine).idColumn());
}

bool runAll(Database &db, const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (!db.exec(withIdType(statement, db.engine())))
            return false;
    }
    return true;
}

// The first schema. Once released it never changes: later needs are later migrations.
bool createInvoicesAndCustomers(Database &db)
{
    return runAll(
        db, {
                QStringLiteral("CREATE TABLE invoices ("
                               " id %ID%,"
                               " number TEXT NOT NULL,"
                               " invoice_date TEXT NOT NULL," // YYYY/MM/DD, '' when not a date
                               " date_text TEXT NOT NULL,"    // as the invoice holds it
                               " customer TEXT NOT NULL,"
                               " company TEXT NOT NULL,"
                               " address TEXT NOT NULL,"
                               " discount TEXT NOT NULL,"
                               " costs TEXT NOT NULL,"
                               " status TEXT NOT NULL,"
                               " notes TEXT NOT NULL,"
                               " final_amount BIGINT," // ten-thousandths; NULL beyond the range
                               " rows_total BIGINT,"
                               " file_path TEXT NOT NULL,"
                               " checksum TEXT NOT NULL,"   // SHA-256 of the file, hex
                               " filed_at TEXT NOT NULL)"), // ISO 8601, UTC
                QStringLiteral("CREATE UNIQUE INDEX invoices_file_path ON invoices (file_path)"),
                QStringLiteral("CREATE INDEX invoices_date ON invoices (invoice_date)"),
                QStringLiteral("CREATE INDEX invoices_number ON invoices (number)"),
                QStringLiteral("CREATE INDEX invoices_customer ON invoices (customer)"),
                QStringLiteral("CREATE INDEX invoices_checksum ON invoices (checksum)"),
                QStringLiteral("CREATE TABLE invoice_rows ("
                               " invoice_id BIGINT NOT NULL REFERENCES invoices (id) ON DELETE CASCADE,"
                               " position INTEGER NOT NULL,"
                               " description TEXT NOT NULL,"
                               " quantity TEXT NOT NULL,"
                               " unit_price TEXT NOT NULL,"
                               " row_total TEXT NOT NULL,"
                               " remarks TEXT NOT NULL,"
                               " PRIMARY KEY (invoice_id, position))"),
                QStringLiteral("CREATE TABLE customers ("
                               " id %ID%,"
                               " name TEXT NOT NULL,"
                               " company TEXT NOT NULL,"
                               " address TEXT NOT NULL,"
                               " phone TEXT NOT NULL,"
                               " national_id TEXT NOT NULL,"
                               " economic_code TEXT NOT NULL,"
                               " postal_code TEXT NOT NULL)"),
                QStringLiteral("CREATE UNIQUE INDEX customers_name_company ON customers (name, company)"),
            });
}

// Folded copies of the searched texts, so that a search is one parameterised LIKE on both
// engines; the rows already filed get theirs here.
bool addInvoiceSearchKeys(Database &db)
{
    if (!runAll(
            db,
            {
                QStringLiteral("ALTER TABLE invoices ADD COLUMN number_key TEXT NOT NULL DEFAULT ''"),
                QStringLiteral("ALTER TABLE invoices ADD COLUMN customer_key TEXT NOT NULL DEFAULT ''"),
                QStringLiteral("ALTER TABLE invoices ADD COLUMN company_key TEXT NOT NULL DEFAULT ''"),
                QStringLiteral(
                    "ALTER TABLE invoice_rows ADD COLUMN description_key TEXT NOT NULL DEFAULT ''"),
                QStringLiteral("ALTER TABLE invoice_rows ADD COLUMN remarks_key TEXT NOT NULL DEFAULT ''"),
            }))
        return false;

    struct InvoiceTexts
    {
        QVariant id;
        QString number;
        QString customer;
        QString company;
    };
    struct RowTexts
    {
        QVariant invoiceId;
        QVariant position;
        QString description;
        QString remarks;
    };
    QList<InvoiceTexts> invoices;
    QList<RowTexts> rows;
    {
        SqlStatement select(db, QStringLiteral("SELECT id, number, customer, company FROM invoices"));
        if (!select.exec())
            return false;
        while (select.next())
            invoices.append({select.value(QStringLiteral("id")),
                             select.value(QStringLiteral("number")).toString(),
                             select.value(QStringLiteral("customer")).toString(),
                             select.value(QStringLiteral("company")).toString()});
    }
    {
        SqlStatement select(
            db, QStringLiteral("SELECT invoice_id, position, description, remarks FROM invoice_rows"));
        if (!select.exec())
            return false;
        while (select.next())
            rows.append({select.value(QStringLiteral("invoice_id")), select.value(QStringLiteral("position")),
                         select.value(QStringLiteral("description")).toString(),
                         select.value(QStringLiteral("remarks")).toString()});
    }
    SqlStatement updateInvoice(
        db, QStringLiteral("UPDATE invoices SET number_key = :number, customer_key = :customer,"
                           " company_key = :company WHERE id = :id"));
    for (const InvoiceTexts &invoice : std::as_const(invoices)) {
        updateInvoice.bind(QStringLiteral("number"), searchKey(invoice.number))
            .bind(QStringLiteral("customer"), searchKey(invoice.customer))
            .bind(QStringLiteral("company"), searchKey(invoice.company))
            .bind(QStringLiteral("id"), invoice.id);
        if (!updateInvoice.exec())
            return false;
    }
    SqlStatement updateRow(
        db, QStringLiteral("UPDATE invoice_rows SET description_key = :description,"
                           " remarks_key = :remarks WHERE invoice_id = :invoice AND position = :position"));
    for (const RowTexts &row : std::as_const(rows)) {
        updateRow.bind(QStringLiteral("description"), searchKey(row.description))
            .bind(QStringLiteral("remarks"), searchKey(row.remarks))
            .bind(QStringLiteral("invoice"), row.invoiceId)
            .bind(QStringLiteral("position"), row.position);
        if (!updateRow.exec())
            return false;
    }
    return true;
}

// Saves that could not reach the archive (a server out of reach) wait here, in the embedded
// database, one per file: a later save of the same file replaces the one waiting.
bool createFilingQueue(Database &db)
{
    return runAll(
        db, {
                QStringLiteral("CREATE TABLE filing_queue ("
                               " id %ID%,"
                               " file_path TEXT NOT NULL,"
                               " entry TEXT NOT NULL," // the archive entry as JSON
                               " queued_at TEXT NOT NULL)"),
                QStringLiteral("CREATE UNIQUE INDEX filing_queue_file_path ON filing_queue (file_path)"),
            });
}

// The goods catalogue, for shops that keep it here rather than in the goods file. Codes may
// repeat as they may in the file; the id keeps the order goods were added in. Names are
// counted in characters on both engines.
bool createGoods(Database &db)
{
    return runAll(db, {
                          QStringLiteral("CREATE TABLE goods ("
                                         " id %ID%,"
                                         " code BIGINT NOT NULL CHECK (code BETWEEN 0 AND 4294967295),"
                                         " name TEXT NOT NULL CHECK (length(name) <= 100),"
                                         " price BIGINT NOT NULL," // ten-thousandths
                                         " stock BIGINT NOT NULL)"),
                          QStringLiteral("CREATE INDEX goods_code ON goods (code)"),
                      });
}

// Folded copies of the customer's name and company, so that the customers window and the
// header's completion find a name with either letter form in one parameterised LIKE.
bool addCustomerSearchKeys(Database &db)
{
    if (!runAll(db,
                {
                    QStringLiteral("ALTER TABLE customers ADD COLUMN name_key TEXT NOT NULL DEFAULT ''"),
                    QStringLiteral("ALTER TABLE customers ADD COLUMN company_key TEXT NOT NULL DEFAULT ''"),
                }))
        return false;
    QList<std::tuple<QVariant, QString, QString>> customers;
    SqlStatement select(db, QStringLiteral("SELECT id, name, company FROM customers"));
    if (!select.exec())
        return false;
    while (select.next())
        customers.append({select.value(QStringLiteral("id")), select.value(QStringLiteral("name")).toString(),
                          select.value(QStringLiteral("company")).toString()});
    SqlStatement update(
        db, QStringLiteral("UPDATE customers SET name_key = :name, company_key = :company WHERE id = :id"));
    for (const auto &[id, name, company] : std::as_const(customers)) {
        update.bind(QStringLiteral("name"), searchKey(name))
            .bind(QStringLiteral("company"), searchKey(company))
            .bind(QStringLiteral("id"), id);
        if (!update.exec())
            return false;
    }
    return true;
}

// The texts a column of the filed invoices holds, without the blanks around them.
std::optional<QSet<QString>> invoiceTexts(Database &db, const QString &column)
{
    SqlStatement select(db, QStringLiteral("SELECT DISTINCT %1 FROM invoices").arg(column));
    if (!select.exec())
        return std::nullopt;
    QSet<QString> texts;
    while (select.next()) {
        const QString text = select.value(column).toString().trimmed();
        if (!text.isEmpty())
            texts.insert(text);
    }
    return texts;
}

// A person's entries made one: each field keeps every different text its entries held, in
// the order the entries were made, so that nothing typed is lost; two that differ are kept
// side by side for the user to choose from (a code that is two codes then asks to be put
// right when the entry is next saved).
QString mergedText(const QStringList &texts)
{
    QStringList kept;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !kept.contains(trimmed))
            kept.append(trimmed);
    }
    return kept.join(QStringLiteral("، "));
}

// One entry per person. Until now filing took the invoice header's company and address,
// which are the seller's, as the customer's, and a person had an entry per company. First
// the seller's texts go: a company or address that some filed invoice holds in its header
// is the shop's own, not the customer's. Then the entries of one name (letter forms folded)
// become the first of them, holding every phone, ID, code and address the others held.
bool makeCustomersOnePerPerson(Database &db)
{
    const std::optional<QSet<QString>> sellerCompanies = invoiceTexts(db, QStringLiteral("company"));
    const std::optional<QSet<QString>> sellerAddresses = invoiceTexts(db, QStringLiteral("address"));
    if (!sellerCompanies || !sellerAddresses)
        return false;
    // The customer's texts, the name first and the company second.
    const std::array<QString, 7> columns{QStringLiteral("name"),        QStringLiteral("company"),
                                         QStringLiteral("address"),     QStringLiteral("phone"),
                                         QStringLiteral("national_id"), QStringLiteral("economic_code"),
                                         QStringLiteral("postal_code")};
    constexpr int kFields = int(columns.size());
    QStringList order;
    QHash<QString, QList<QVariant>> idsOf;
    QHash<QString, std::array<QStringList, kFields>> fieldsOf;
    {
        SqlStatement select(db, QStringLiteral("SELECT id, name, company, address, phone, national_id,"
                                               " economic_code, postal_code FROM customers ORDER BY id"));
        if (!select.exec())
            return false;
        while (select.next()) {
            const QString key = searchKey(select.value(QStringLiteral("name")).toString().trimmed());
            std::array<QString, kFields> fields;
            for (int field = 0; field < kFields; ++field)
                fields[field] = select.value(columns[field]).toString();
            if (sellerCompanies->contains(fields[1].trimmed()))
                fields[1].clear();
            if (sellerAddresses->contains(fields[2].trimmed()))
                fields[2].clear();
            if (!idsOf.contains(key))
                order.append(key);
            idsOf[key].append(select.value(QStringLiteral("id")));
            for (int field = 0; field < kFields; ++field)
                fieldsOf[key][field].append(fields[field]);
        }
    }
    if (!db.exec(QStringLiteral("DROP INDEX customers_name_company")))
        return false;
    SqlStatement remove(db, QStringLiteral("DELETE FROM customers WHERE id = :id"));
    SqlStatement update(db,
                        QStringLiteral("UPDATE customers SET name = :name, company = :company,"
                                       " address = :address, phone = :phone, national_id = :national_id,"
                                       " economic_code = :economic_code, postal_code = :postal_code,"
                                       " name_key = :name_key, company_key = :company_key WHERE id = :id"));
    for (const QString &key : std::as_const(order)) {
        const QList<QVariant> &ids = idsOf.value(key);
        for (qsizetype other = 1; other < ids.size(); ++other) {
            if (!remove.bind(QStringLiteral("id"), ids.at(other)).exec())
                return false;
        }
        const std::array<QStringList, kFields> &fields = fieldsOf.value(key);
        // The name as it was first met; the others differ from it only in letter forms.
        update.bind(columns[0], fields[0].first().trimmed());
        for (int field = 1; field < kFields; ++field)
            update.bind(columns[field], mergedText(fields[field]));
        update.bind(QStringLiteral("name_key"), key)
            .bind(QStringLiteral("company_key"), searchKey(mergedText(fields[1])))
            .bind(QStringLiteral("id"), ids.first());
        if (!update.exec())
            return false;
    }
    return db.exec(QStringLiteral("CREATE UNIQUE INDEX customers_name_key ON customers (name_key)"));
}

// An entry the archive refuses for what it holds is set aside in the queue, with the reason
// and the time, so that the entries after it are filed; it is tried again when its file is
// saved again. '' while it waits.
bool addQueueSetAside(Database &db)
{
    return runAll(
        db, {
                QStringLiteral("ALTER TABLE filing_queue ADD COLUMN set_aside TEXT NOT NULL DEFAULT ''"),
                QStringLiteral("ALTER TABLE filing_queue ADD COLUMN set_aside_at TEXT NOT NULL DEFAULT ''"),
            });
}

// An entry can be voided: kept with the time and the reason, left out of every figure. The
// database itself holds "the same bytes are filed once" among the entries not void, so two
// counters importing the same files at once cannot both file them; the copies already there
// are voided as duplicates, the earliest entry of each kept. Entries filed from a file cut
// short are marked.
bool addVoidsAndOneLiveEntry(Database &db)
{
    if (!runAll(db,
                {
                    QStringLiteral("ALTER TABLE invoices ADD COLUMN voided_at TEXT"), // NULL: not void
                    QStringLiteral("ALTER TABLE invoices ADD COLUMN void_reason TEXT NOT NULL DEFAULT ''"),
                    QStringLiteral("ALTER TABLE invoices ADD COLUMN damaged INTEGER NOT NULL DEFAULT 0"),
                }))
        return false;
    SqlStatement duplicates(db,
                            QStringLiteral("UPDATE invoices SET voided_at = :at, void_reason = :reason"
                                           " WHERE EXISTS (SELECT 1 FROM invoices o"
                                           " WHERE o.checksum = invoices.checksum AND o.id < invoices.id)"));
    duplicates.bind(QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
        .bind(QStringLiteral("reason"), Database::duplicateReason());
    return duplicates.exec() &&
           db.exec(QStringLiteral(
               "CREATE UNIQUE INDEX invoices_checksum_live ON invoices (checksum) WHERE voided_at IS NULL"));
}

// In the order they were written: a migration's place in the list is the version it brings
// the schema to, so the list only ever grows at its end.
const QList<std::function<bool(Database &)>> &migrations()
{
    static const QList<std::function<bool(Database &)>> list{
        createInvoicesAndCustomers, addInvoiceSearchKeys,      createFilingQueue, createGoods,
        addCustomerSearchKeys,      makeCustomersOnePerPerson, addQueueSetAside,  addVoidsAndOneLiveEntry};
    return list;
}

QString newConnectionName()
{
    static std::atomic<int> count{0};
    return QStringLiteral("tolvex-archive-%1").arg(++count);
}

QString urlProblem()
{
    return ServerAddress::malformedReason();
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

QString Database::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Quarnel/Tolvex2/tolvex.sqlite");
}

QString Database::defaultUrl()
{
    return QStringLiteral("sqlite:") + defaultPath();
}

int Database::latestVersion()
{
    return int(migrations().size());
}

int Database::customerPerPersonVersion()
{
    return versionOf(makeCustomersOnePerPerson);
}

int Database::oneLiveEntryVersion()
{
    return versionOf(addVoidsAndOneLiveEntry);
}

int Database::versionOf(bool (*migration)(Database &))
{
    const QList<std::function<bool(Database &)>> &list = migrations();
    for (qsizetype index = 0; index < list.size(); ++index) {
        const auto *target = list.at(index).target<bool (*)(Database &)>();
        if (target && *target == migration)
            return int(index + 1);
    }
    return 0;
}

bool Database::open(const QString &url, int upToVersion)
{
    close();
    m_outage = Outage::None;
    m_engineText.clear();
    m_error = checkUrl(url);
    if (!m_error.isEmpty())
        return false;
    bool opened = false;
    if (url.startsWith(QLatin1String("sqlite:")))
        opened = openSqlite(url.mid(7));
    else
        opened = openPostgres(url);
    if (opened && migrate(std::min(upToVersion, latestVersion())))
        return true;
    const QString error = m_error;
    close();
    m_error = error;
    return false;
}

QString Database::duplicateReason()
{
    return QStringLiteral("تکراری");
}

QString Database::checkUrl(const QString &text)
{
    if (text.startsWith(QLatin1String("sqlite:")))
        return text.size() > 7 ? QString() : urlProblem();
    if (!text.startsWith(QLatin1String("postgresql://")) && !text.startsWith(QLatin1String("postgres://")))
        return urlProblem();
    // The server's URL and its connection options, judged from the text alone.
    QString error;
    return ServerAddress::parse(text, &error) ? QString() : error;
}

bool Database::openSqlite(const QString &path)
{
    if (path.isEmpty()) {
        m_error = urlProblem();
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(kSqliteDriver)) {
        m_error = QStringLiteral(
            "راه‌انداز SQLite برای Qt نصب نیست (بسته libqt6sql6-sqlite)");
        return false;
    }
    m_path = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(m_path);
    // SQLite would write into a device or a pipe, and put its journals beside it.
    const QString notAFile = SafeFile::targetProblem(m_path);
    if (!notAFile.isEmpty() && !info.isDir()) {
        m_error = notAFile;
        return false;
    }
    if (info.isDir() || !QDir().mkpath(info.absolutePath())) {
        m_error = SafeFile::placeProblem(m_path);
        if (m_error.isEmpty() || m_error == QStringLiteral("خطای ناشناخته"))
            m_error = QStringLiteral("پوشه پایگاه داده ساخته نشد");
        return false;
    }
    m_connectionName = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(kSqliteDriver, m_connectionName);
    db.setDatabaseName(m_path);
    // Another counter's write holds the file for a moment; wait for it rather than fail.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        // What a server's refusals are to a file: missing, or not ours to read.
        const int code = db.lastError().nativeErrorCode().toInt() & 0xff;
        failConnection(db.lastError(),
                       code == 14 && !info.exists()            ? Outage::MissingDatabase
                       : code == 14 || code == 3 || code == 23 ? Outage::Authentication
                                                               : Outage::Other,
                       Engine::SQLite);
        return false;
    }
    m_engine = Engine::SQLite;
    if (!exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return false;
    QSqlQuery journal = query();
    if (!journal.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return fail(journal.lastError());
    if (!journal.next() ||
        journal.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        m_error = QStringLiteral("پایگاه داده SQLite به حالت WAL نرفت");
        return false;
    }
    // Every commit reaches the disk before it is reported: a filed invoice, or a save waiting
    // for the server, is not lost to a power cut. The engine's default is a build choice.
    return exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

bool Database::openPostgres(const QString &text)
{
    const std::optional<ServerAddress> address = ServerAddress::parse(text, &m_error);
    if (!address)
        return false;
    // Told here in our words: libpq would name a missing file only under some sslmodes.
    m_error = address->fileProblem();
    if (!m_error.isEmpty())
        return false;
    if (!QSqlDatabase::isDriverAvailable(kPostgresDriver)) {
        m_error = QStringLiteral(
            "راه‌انداز PostgreSQL برای Qt نصب نیست (بسته libqt6sql6-psql)");
        return false;
    }
    m_connectionName = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(kPostgresDriver, m_connectionName);
    db.setHostName(address->host);
    db.setPort(address->port);
    db.setDatabaseName(address->database);
    db.setUserName(address->user);
    db.setConnectOptions(address->connectOptions() + QLatin1Char(' ') + kServerTimeouts);
    QElapsedTimer waited;
    waited.start();
    if (!db.open()) {
        // A server that answered no sooner than libpq's shortest wait did not answer at all;
        // asking it again would only wait as long once more.
        const QSqlError error = db.lastError();
        const Outage outage =
            waited.elapsed() >= ServerAddress::kMinConnectTimeout * 1000 - 100
                ? Outage::Unreachable
                : probeServer(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 %5")
                                  .arg(conninfoValue(address->host), QString::number(address->port),
                                       conninfoValue(address->database), conninfoValue(address->user),
                                       address->connectOptions()));
        failConnection(error, outage, Engine::PostgreSQL);
        return false;
    }
    m_engine = Engine::PostgreSQL;
    rememberSocket(db);
    // The server's notices ("already exists, skipping") are for a person at psql, not for us.
    return exec(QStringLiteral("SET client_min_messages = warning")) &&
           exec(QStringLiteral("SET statement_timeout = '%1s'").arg(kStatementSeconds));
}

void Database::rememberSocket(const QSqlDatabase &db)
{
    // The driver names the type by the struct's tag or by its typedef, as Qt's version has it.
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return;
    auto *connection = *static_cast<PGconn *const *>(handle.data());
    const std::lock_guard lock(m_socketLock);
    m_socket = connection ? PQsocket(connection) : -1;
}

void Database::interrupt()
{
    const std::lock_guard lock(m_socketLock);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

bool Database::refusedForContent() const
{
    return !DatabaseEngine::of(m_engine).contentRefusal(m_errorCode).isEmpty();
}

void Database::close()
{
    {
        // Before the connection goes: its socket number may be given to another file.
        const std::lock_guard lock(m_socketLock);
        m_socket = -1;
    }
    if (!m_connectionName.isEmpty()) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
    m_engine = Engine::None;
    m_version = 0;
    m_path.clear();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery Database::query() const
{
    return QSqlQuery(connection());
}

bool Database::begin()
{
    if (const QString start = DatabaseEngine::of(m_engine).transactionStart(); !start.isEmpty())
        return exec(start);
    QSqlDatabase db = connection();
    return db.transaction() || fail(db.lastError());
}

bool Database::commit()
{
    QSqlDatabase db = connection();
    return db.commit() || fail(db.lastError());
}

void Database::rollback()
{
    connection().rollback();
}

bool Database::savepoint(const QString &name)
{
    return exec(QStringLiteral("SAVEPOINT ") + name);
}

bool Database::releaseSavepoint(const QString &name)
{
    return exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

void Database::rollbackToSavepoint(const QString &name)
{
    QSqlQuery undo = query();
    undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
    undo.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

bool Database::exec(QSqlQuery &query)
{
    return query.exec() || fail(query.lastError());
}

bool Database::exec(const QString &statement)
{
    QSqlQuery query = this->query();
    return query.exec(statement) || fail(query.lastError());
}

bool Database::readVersion(int *version)
{
    SqlStatement select(*this, QStringLiteral("SELECT MAX(version) AS latest FROM schema_version"));
    if (!select.exec())
        return false;
    *version = select.next() ? select.value(QStringLiteral("latest")).toInt() : 0;
    return true;
}

bool Database::migrate(int upToVersion)
{
    for (int target = 1; target <= std::max(upToVersion, 1); ++target) {
        if (!begin())
            return false;
        int current = 0;
        bool done = true;
        if (const QString waitForOthers = DatabaseEngine::of(m_engine).migrationLock();
            !waitForOthers.isEmpty()) {
            SqlStatement lock(*this, waitForOthers);
            done = lock.bind(QStringLiteral("key"), kMigrationLock).exec();
        }
        done =
            done &&
            exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)")) &&
            readVersion(&current);
        if (done && current > latestVersion()) {
            m_error = QStringLiteral(
                "این پایگاه داده را نسخه تازه‌تری از تولوکس ساخته است؛ این نسخه آن را باز نمی‌کند");
            done = false;
        }
        if (done && current < target && target <= upToVersion) {
            SqlStatement record(
                *this,
                QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (:version, :at)"));
            record.bind(QStringLiteral("version"), target)
                .bind(QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
            done = migrations().at(target - 1)(*this) && record.exec();
            current = target;
        }
        if (!done || !commit()) {
            rollback();
            return false;
        }
        m_version = current;
    }
    return true;
}

bool Database::fail(const QSqlError &error)
{
    m_error = reason(error);
    m_errorCode = error.nativeErrorCode();
    m_failure = DatabaseEngine::of(m_engine).failureOf(error.nativeErrorCode());
    m_engineText = engineTextOf(error);
    m_outage = outageOf(error);
    // A connection that went away mid-statement: said in our words, the engine's in engineText.
    // Once libpq has found the connection gone, Qt's driver refuses statements and
    // transactions without a word of its own, which would read as an unknown error.
    if (m_outage != Outage::None && (m_error == m_engineText || m_engineText.isEmpty()))
        m_error = DatabaseEngine::of(m_engine).outageReason(m_outage);
    return false;
}

void Database::failConnection(const QSqlError &error, Outage outage, Engine engine)
{
    fail(error);
    m_outage = outage;
    const bool codeSaysWhy = outage == Outage::Authentication || outage == Outage::MissingDatabase;
    // The engine's text named something more precise (a certificate, a host name) only when
    // the code did not say why.
    if (codeSaysWhy || m_error == m_engineText || m_error.isEmpty())
        m_error = DatabaseEngine::of(engine).outageReason(outage);
}

QString Database::reason(const QSqlError &error) const
{
    const QString engineText = engineTextOf(error);
    const QString text = engineText.toLower();
    const auto has = [&text](const char *part) { return text.contains(QLatin1String(part)); };
    // Encryption first: these texts also speak of a connection that failed.
    if (has("certificate verify failed"))
        return QStringLiteral(
            "گواهی کارگزار پایگاه داده با گواهی ریشه (sslrootcert) تأیید نشد؛ اتصال برقرار نشد");
    if (has("does not match host name"))
        return QStringLiteral(
            "نام میزبان در گواهی کارگزار پایگاه داده نیامده است (sslmode=verify-full)؛ اتصال برقرار نشد");
    if (has("root certificate file"))
        return QStringLiteral(
            "برای بررسی گواهی کارگزار، پرونده گواهی ریشه لازم است؛ آن را با sslrootcert نام ببرید");
    if (has("server does not support ssl"))
        return QStringLiteral(
            "کارگزار پایگاه داده اتصال رمزگذاری‌شده (SSL) ندارد و sslmode آن را می‌خواهد");
    if (has("ssl error"))
        return QStringLiteral(
            "اتصال رمزگذاری‌شده (SSL) به کارگزار پایگاه داده برقرار نشد");
    if (has("connection refused") || has("could not connect") || has("timeout expired") ||
        has("no route to host") || has("network is unreachable"))
        return QStringLiteral(
            "به کارگزار پایگاه داده وصل نشد: کارگزار در دسترس نیست یا پاسخ نمی‌دهد");
    if (has("could not translate host name"))
        return QStringLiteral("نام کارگزار پایگاه داده شناخته نشد");
    if (has("password authentication failed") || has("no password supplied") ||
        (has("role") && has("does not exist")))
        return QStringLiteral(
            "کارگزار پایگاه داده نام کاربر یا گذرواژه را نپذیرفت (گذرواژه از ‎~/.pgpass خوانده می‌شود)");
    if (has("database") && has("does not exist"))
        return QStringLiteral(
            "پایگاه داده‌ای به این نام روی کارگزار نیست");
    if (has("database is locked") || has("database is busy"))
        return QStringLiteral("پایگاه داده در دست برنامه دیگری است");
    if (has("database or disk is full") || has("no space left") || has("could not extend file"))
        return QStringLiteral("دیسک پر است");
    if (has("readonly database") || has("read-only"))
        return QStringLiteral("پایگاه داده فقط‌خواندنی است");
    if (has("file is not a database") || has("malformed"))
        return QStringLiteral("این پرونده پایگاه داده تولوکس نیست یا آسیب دیده است");
    if (has("unable to open database file")) {
        // The place tells more when something is in the way; otherwise say what failed.
        const QString place = SafeFile::placeProblem(m_path);
        return place.isEmpty() || place == QStringLiteral("خطای ناشناخته")
                   ? QStringLiteral("پرونده پایگاه داده باز نشد")
                   : place;
    }
    if (has("permission denied"))
        return QStringLiteral("اجازه دسترسی به پایگاه داده را ندارید");
    if (const QString refusal = DatabaseEngine::of(m_engine).contentRefusal(error.nativeErrorCode());
        !refusal.isEmpty()) {
        // The engine's first line names the rule, for whoever looks after the database.
        const QString rule = engineText.section(QLatin1Char('\n'), 0, 0).simplified();
        return rule.isEmpty() ? refusal : QStringLiteral("%1 (%2)").arg(refusal, rule);
    }
    return engineText.isEmpty() ? QStringLiteral("خطای ناشناخته پایگاه داده") : engineText;
}
