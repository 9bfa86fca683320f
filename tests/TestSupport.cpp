/*
 * Test helpers for the database code. They choose the driver from the environment and create and
 * remove test databases, either as SQLite files or on a PostgreSQL cluster private to the test
 * process. They also record or shorten the program's messages, waits and intervals through its
 * hooks, and feed synthetic keyboard and mouse input. TTestServer starts the cluster on first use,
 * reads the superuser from the cluster's env file, and keeps one libpq connection per database;
 * that connection must be dropped before its database is dropped or the server halted.
 * TTempDatabase creates each server database from a template and can take it away and bring it
 * back.
 */
#include "TestSupport.h"

#include <libpq-fe.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QProcess>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "Db.h"
#include "SqlScript.h"

QString SourcePath(const QString& relative) {
    // VDS_SOURCE_DIR is fixed when the tests are built, so fixtures are read from the source tree
    // wherever the tests run.
    return QStringLiteral(VDS_SOURCE_DIR) + QLatin1Char('/') + relative;
}

QString DemoData() {
    QFile file(SourcePath(QStringLiteral("db/demo.sql")));
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read db/demo.sql");
    return QString::fromUtf8(file.readAll());
}

bool OnServer() {
    const QString driver = TSQLConnection::DriverName();
    // Only these two drivers have test databases; any other driver ends the process.
    if (driver == QLatin1String("QSQLITE")) return false;
    if (driver != QLatin1String("QPSQL"))
        qFatal("no test database for the driver %s", qPrintable(driver));
    return true;
}

QString OnDriver(const QString& embedded, const QString& server) {
    return OnServer() ? server : embedded;
}

TDriverScope::TDriverScope(const char* driver) : m_previous(qgetenv("VDS_DB_DRIVER")) {
    // The previous value is kept so the destructor can restore it when the scope ends.
    qputenv("VDS_DB_DRIVER", driver);
}

TDriverScope::~TDriverScope() {
    qputenv("VDS_DB_DRIVER", m_previous);
}

QString TestUser() {
    return QStringLiteral("u");
}
QString TestPassword() {
    return QStringLiteral("p");
}

// ---- the test process's server -------------------------------------------------------------

namespace {
// The database that setup.sh builds; every server test database is copied from it.
const QString kTemplate = QStringLiteral("vds_template");

// Quotes an identifier by doubling inner double quotes: a"b becomes "a""b".
QString Quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A cluster of this process alone, so that a test may stop and start its server.
class TTestServer {
public:
    static TTestServer& Get() {
        // The server is created on first call and never deleted. s_started lets IfStarted report
        // whether a cluster exists without starting one.
        static TTestServer* server = new TTestServer;
        s_started = server;
        return *server;
    }
    static TTestServer* IfStarted() { return s_started; }

    // Runs statements as the superuser, over a connection to database kept for the next call:
    // starting psql for each fixture cost more than the tests. The statements stop at the first
    // that fails (Qt's driver would report only the first of several). An empty text on success,
    // else the server's message.
    QString Exec(const QString& database, const QString& sql) {
        // The mutex guards the hash of kept connections and each connection in it, across threads.
        std::lock_guard<std::mutex> lock(m_mutex);
        PGconn* c = Connection(database);
        // A failed connection returns libpq's own message instead of running the statements.
        if (PQstatus(c) != CONNECTION_OK) return QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(r);
        QString error;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
            status != PGRES_EMPTY_QUERY) {
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            // An error text is always returned on failure, even when the server gives none.
            if (error.isEmpty()) error = QStringLiteral("the statements failed");
        }
        PQclear(r);
        return error;
    }

    // Drops the kept connection to database, before the database itself goes.
    void Forget(const QString& database) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (PGconn* c = m_connections.take(database)) PQfinish(c);
    }

    // Runs a program with the superuser's libpq environment; fails the process when it fails.
    void Run(const QString& program, const QStringList& arguments) const {
        QProcess p;
        p.setProcessEnvironment(Environment());
        p.start(program, arguments);
        // The program is given two minutes. A timeout, a crash or a non-zero exit each end the
        // test process.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            qFatal("%s %s failed: %s%s", qPrintable(program), qPrintable(arguments.join(' ')),
                   p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
    }

    void Halt() {
        // Halt and Resume are idempotent through m_halted. The kept connections are closed first,
        // since halting would leave them broken.
        if (m_halted) return;
        ForgetAll();
        Script(QStringLiteral("halt"));
        m_halted = true;
    }
    void Resume() {
        if (!m_halted) return;
        Script(QStringLiteral("resume"));
        m_halted = false;
    }
    void Stop() {
        // Unlike Halt, Stop does not check or change m_halted.
        ForgetAll();
        Script(QStringLiteral("stop"));
    }

    void ExportSuperuser() const {
        // Later connections made from this process's environment then log on as the superuser
        // instead of the test account.
        qputenv("PGUSER", m_user.toUtf8());
        qputenv("PGPASSWORD", m_password.toUtf8());
    }

    void AddOperator(const QString& user, const QString& password) {
        // Each user is added at most once per process, however many tests ask.
        if (m_operators.contains(user)) return;
        Run(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"),
             QStringLiteral("postgres"), QStringLiteral("-v"), QStringLiteral("name=") + user,
             QStringLiteral("-v"), QStringLiteral("password=") + password, QStringLiteral("-f"),
             SourcePath(QStringLiteral("db/postgres/add-operator.sql"))});
        m_operators.insert(user);
    }

private:
    PGconn* Connection(const QString& database) {
        // The reference into the hash lets a new connection replace a stale entry in place. A
        // failed attempt is stored as well; its status is not OK, so the next call tries again.
        PGconn*& c = m_connections[database];
        if (c && PQstatus(c) == CONNECTION_OK) return c;
        if (c) PQfinish(c);
        const QByteArray host = qgetenv("PGHOST"), port = qgetenv("PGPORT"), user = m_user.toUtf8(),
                         password = m_password.toUtf8(), name = database.toUtf8();
        const char* keys[] = {"host", "port", "user", "password", "dbname", "options", nullptr};
        // Host and port come from this process's environment, which the constructor filled from
        // the cluster's env file. The option keeps notices below warnings off the connection.
        const char* values[] = {host.constData(), port.constData(),
                                user.constData(), password.constData(),
                                name.constData(), "-c client_min_messages=warning",
                                nullptr};
        c = PQconnectdbParams(keys, values, 0);
        return c;
    }
    void ForgetAll() {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Every kept connection is closed, whichever database it belongs to.
        for (PGconn* c : std::as_const(m_connections)) PQfinish(c);
        m_connections.clear();
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGUSER"), m_user);
        env.insert(QStringLiteral("PGPASSWORD"), m_password);
        // Child programs get the superuser and the same notice level as the kept connections.
        env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c client_min_messages=warning"));
        return env;
    }

    TTestServer() {
        QString root = qEnvironmentVariable("VDS_PG_ROOT");
        if (root.isEmpty()) root = QDir::tempPath() + QStringLiteral("/vds-pg-adhoc");
        // The directory carries the application name and process id, so test processes running in
        // parallel each get their own cluster.
        m_dir = QStringLiteral("%1/%2-%3")
                    .arg(root, QCoreApplication::applicationName())
                    .arg(QCoreApplication::applicationPid());
        Script(QStringLiteral("start"));
        QFile env(m_dir + QStringLiteral("/env"));
        if (!env.open(QIODevice::ReadOnly)) qFatal("no %s", qPrintable(env.fileName()));
        // The env file holds KEY=VALUE lines; lines without '=' are skipped.
        for (const QByteArray& line : env.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0) continue;
            const QByteArray key = line.left(eq), value = line.mid(eq + 1);
            // The server as a site names it to the programs; the superuser stays with the tests.
            if (key == "PGHOST" || key == "PGPORT") qputenv(key.constData(), value);
            if (key == "PGUSER") m_user = QString::fromUtf8(value);
            if (key == "PGPASSWORD") m_password = QString::fromUtf8(value);
        }
        // The template and the test operator account exist before any test database is made.
        Run(SourcePath(QStringLiteral("db/postgres/setup.sh")), {kTemplate});
        AddOperator(TestUser(), TestPassword());
    }

    void Script(const QString& command) const {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {SourcePath(QStringLiteral("scripts/pg-cluster.sh")), command, m_dir});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            qFatal("the test's PostgreSQL cluster (%s %s): %s", qPrintable(command),
                   qPrintable(m_dir), p.readAllStandardError().constData());
    }

    // Set by Get and read by IfStarted.
    static inline TTestServer* s_started = nullptr;
    QString m_dir;
    QString m_user;
    QString m_password;
    QSet<QString> m_operators;
    bool m_halted = false;
    std::mutex m_mutex;
    QHash<QString, PGconn*> m_connections;
};

QString ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}
}  // namespace

void StopTestServer() {
    // Stopping never starts a server that was not already running.
    if (TTestServer* server = TTestServer::IfStarted()) server->Stop();
}

void AddOperatorAccount(const QString& user, const QString& password) {
    // On SQLite, both account helpers do nothing.
    if (OnServer()) TTestServer::Get().AddOperator(user, password);
}

void UseWriterAccount() {
    if (OnServer()) TTestServer::Get().ExportSuperuser();
}

// ---- test databases ------------------------------------------------------------------------

namespace {
// Atomic, so databases created on different threads still get distinct names: vds_test_1,
// vds_test_2 and so on.
std::atomic<int> g_databases{0};
}  // namespace

TTempDatabase::TTempDatabase() : m_onServer(OnServer()) {
    // The default SQLite file is always named test.db inside this database's own directory.
    Create(m_onServer ? QStringLiteral("vds_test_%1").arg(++g_databases)
                      : QStringLiteral("test.db"));
}

TTempDatabase::TTempDatabase(const QString& name) : m_onServer(OnServer()) {
    Create(name);
}

void TTempDatabase::Create(const QString& name) {
    if (!m_onServer) {
        m_path = m_dir.filePath(name);
        // An SQLite file gets the schema directly; a server database gets it from the template
        // below.
        const QString error = RunSqlFile(m_path, SourcePath(QStringLiteral("db/schema.sql")));
        if (!error.isEmpty()) qFatal("schema: %s", qPrintable(error));
        return;
    }
    TTestServer& server = TTestServer::Get();
    // A test may have halted the server; creating a database needs it running.
    server.Resume();
    m_path = name;
    // The template holds the tables and functions; grants on the database itself are not copied.
    server.Forget(name);
    QString error =
        server.Exec(QStringLiteral("postgres"),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(name)));
    if (error.isEmpty())
        error = server.Exec(
            QStringLiteral("postgres"),
            QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(Quoted(name), kTemplate));
    // Each step runs only if the one before succeeded; the grants are run inside the new database.
    if (error.isEmpty())
        error = server.Exec(name, ReadFile(SourcePath(QStringLiteral("db/postgres/grants.sql"))));
    if (!error.isEmpty()) qFatal("database %s: %s", qPrintable(name), qPrintable(error));
}

TTempDatabase::~TTempDatabase() {
    // Bringing the database back first means a file renamed away, or a halted server, is not left
    // behind by the test.
    BringBack();
    if (!m_onServer) return;
    TTestServer::Get().Forget(m_path);
    // An error from this drop is ignored.
    TTestServer::Get().Exec(
        QStringLiteral("postgres"),
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(m_path)));
}

QString TTempDatabase::Exec(const QString& sql) const {
    return m_onServer ? TTestServer::Get().Exec(m_path, sql) : RunSqlScript(m_path, sql);
}

void TTempDatabase::Load(const QString& sql) const {
    const QString error = Exec(sql);
    if (!error.isEmpty()) qFatal("fixture: %s", qPrintable(error));
}

void TTempDatabase::Empty() const {
    // Deletes every row from each listed table but keeps the schema. Any failure ends the process
    // through Load.
    Load(
        QStringLiteral("DELETE FROM AXLE_INFO; DELETE FROM ROAD_LINK_INFO; DELETE FROM SPOT_INFO;"
                       "DELETE FROM ATC_INFO; DELETE FROM OVD_INFO; DELETE FROM RESR_SPOT_INFO;"
                       "DELETE FROM RESR_SPOT_CONF_INFO; DELETE FROM BASE_CODE_INFO; DELETE FROM "
                       "ATC_NEW_TRAF_INFO;"
                       "DELETE FROM COSM_NEW_TRAF_INFO; DELETE FROM EQUP_STAT_HIST_NEW_INFO;"
                       "DELETE FROM ATC_PARA_HIST_INFO; DELETE FROM OVD_MAGM_HIST_INFO; DELETE "
                       "FROM ACCU_TRAF_INFO;"));
}

void TTempDatabase::TakeAway() {
    // On the server this halts the whole cluster, so every server database of the process goes
    // away, not just this one.
    if (m_onServer)
        TTestServer::Get().Halt();
    else if (QFile::exists(m_path))
        QFile::rename(m_path, m_path + QStringLiteral(".away"));
}

void TTempDatabase::BringBack() {
    if (m_onServer)
        TTestServer::Get().Resume();
    else if (QFile::exists(m_path + QStringLiteral(".away")))
        QFile::rename(m_path + QStringLiteral(".away"), m_path);
}

void TTempDatabase::ReplaceWith(TTempDatabase& other) {
    // Only SQLite files can be swapped.
    QVERIFY(!m_onServer);
    // Leftover journal files of the old file are removed so they are not applied to the
    // replacement.
    for (const char* journal : {"-journal", "-wal", "-shm"}) QFile::remove(m_path + journal);
    // The other database's file is moved over this one, so the other no longer has a file at its
    // path.
    QCOMPARE(::rename(QFile::encodeName(other.m_path).constData(),
                      QFile::encodeName(m_path).constData()),
             0);
}

TUnreachableDatabase::TUnreachableDatabase()
    : m_variable(OnServer() ? "PGHOST" : "VDS_DB_DIR"), m_previous(qgetenv(m_variable)) {
    qputenv(m_variable, m_nowhere.path().toUtf8());
}

TUnreachableDatabase::~TUnreachableDatabase() {
    qputenv(m_variable, m_previous);
}

// ---- recorders -----------------------------------------------------------------------------

TMessageRecorder::TMessageRecorder() {
    // Every message is recorded. whileOpen, when set, also sees each message as it arrives. The
    // previous hook is kept and restored by the destructor.
    m_previous = SetMessageHook([this](const QString& text) {
        messages.append(text);
        if (whileOpen) whileOpen(text);
    });
}

TMessageRecorder::~TMessageRecorder() {
    SetMessageHook(m_previous);
}

TShortIntervals::TShortIntervals() {
    // Each requested interval is recorded and cut to a tenth: 200 ms becomes 20 ms.
    m_previous = SetWorkIntervalHook([this](int ms) {
        asked.append(ms);
        return ms / 10;
    });
}

TShortIntervals::~TShortIntervals() {
    SetWorkIntervalHook(m_previous);
}

TKeyboard::TKeyboard() {
    m_clock.start();
}

// Keeps a virtual clock that puts at least `after` ms between stamps by moving m_passed forward
// instead of sleeping. With the last stamp at 1000, after = 150 and the clock at 1050, m_passed
// grows by 100 and the stamp is 1150.
quint64 TKeyboard::Stamp(int after) {
    const quint64 now = m_passed + m_clock.elapsed();
    if (m_stamp + after > now) m_passed += m_stamp + after - now;
    return m_stamp = m_passed + m_clock.elapsed();
}

void TKeyboard::Send(QObject* to, QEvent::Type type, int key, quint64 stamp, bool flagged) {
    // flagged is passed as the event's autorepeat flag.
    QKeyEvent e(type, key, Qt::NoModifier, QString(), flagged);
    e.setTimestamp(stamp);
    QCoreApplication::sendEvent(to, &e);
}

void TKeyboard::Click(QObject* to, int key) {
    // The press comes 150 ms after the previous event and the release 80 ms after the press.
    Send(to, QEvent::KeyPress, key, Stamp(150));
    Send(to, QEvent::KeyRelease, key, Stamp(80));
}

void TKeyboard::Hold(QObject* firstRelease, QObject* to, int key) {
    // Imitates a held key: the first release and press pair comes 660 ms after the previous event,
    // and each later pair comes 40 ms after the one before. The autorepeat flag is set on the odd
    // pairs. Only the first release goes to firstRelease, and the final release comes 300 ms after
    // the last pair.
    for (int i = 0; i < 6; ++i) {
        const quint64 stamp = Stamp(i == 0 ? 660 : 40);
        const bool flagged = i % 2 == 1;
        Send(i == 0 ? firstRelease : to, QEvent::KeyRelease, key, stamp, flagged);
        Send(to, QEvent::KeyPress, key, stamp, flagged);
    }
    Send(to, QEvent::KeyRelease, key, Stamp(300));
}

namespace {
QPoint InItsWindow(QWidget* widget) {
    // The point is the widget's centre in its window's coordinates, because the mouse helpers send
    // their events to the window.
    return widget->mapTo(widget->window(), widget->rect().center());
}
}  // namespace

void MouseClick(QWidget* widget) {
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, InItsWindow(widget));
}

void MouseDoubleClick(QWidget* widget) {
    QTest::mouseDClick(widget->window()->windowHandle(), Qt::LeftButton, {}, InItsWindow(widget));
}

QStringList FocusAfterKeys(QWidget* start, const QList<Qt::Key>& keys) {
    QWidget* window = start->window();
    window->show();
    window->activateWindow();
    // Focus is meaningless in an inactive window, so a single marker entry replaces the list.
    if (!QTest::qWaitForWindowActive(window)) return {QStringLiteral("(the window is not active)")};
    start->setFocus(Qt::OtherFocusReason);
    QStringList focus;
    for (const Qt::Key key : keys) {
        // Backtab is sent with Shift held. After each key, the name of the focused widget, or
        // "(none)", is appended.
        QTest::keyClick(window->windowHandle(), key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        const QWidget* now = QApplication::focusWidget();
        focus << (now ? now->objectName() : QStringLiteral("(none)"));
    }
    return focus;
}

TSleepRecorder::TSleepRecorder() {
    // Each requested wait is appended in order; the destructor restores the previous hook.
    m_previous = SetSleepHook([this](int ms) { waits.append(ms); });
}

TSleepRecorder::~TSleepRecorder() {
    SetSleepHook(m_previous);
}
