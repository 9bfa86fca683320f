// The database layer on the PostgreSQL server: accounts, the read-only role, a server restart,
// the Oracle functions the server has, and how its values read.

#include <QtTest>

#include "Db.h"
#include "TestSupport.h"
#include "Text.h"

namespace {
// The credentials a case logs on with; LogOnAs copies one into its BeforeConnect closure, so a
// temporary braced pair such as {user, password} may be passed.
struct TAccount {
    QString user;
    QString password;
};
// The monitoring program's fixed account (as the data row at eachAccountReadsAsItself names it);
// the cases use it as the reference reader that checks what other accounts did or did not change.
const TAccount kMonitor = {QStringLiteral("kelnor"), QStringLiteral("wubrix")};

// Opens the statement and returns column V of its first row as text, so each statement must name
// its value V. Unlike Outcome it catches nothing: a database error leaves the case as a failure.
QString One(TSQLConnection& c, const QString& sql) {
    TSQLClientDataSet ds(&c);
    TQueryCleanup cleanup(ds);
    ds.SetCommandText(sql);
    ds.Open();
    const QString v = ds.FieldByName(QStringLiteral("V")).AsString();
    ds.Close();
    return v;
}

// What a statement gives: its first value, or the database's message.
QString Outcome(TSQLConnection& c, const QString& sql) {
    // A refusal is caught and turned into text with the "error: " prefix, so a case can check
    // which statements fail. A statement that gives no columns, such as a SET, yields an empty
    // text, which the session switch in writesAreRefusedByTheServer compares against.
    try {
        TSQLClientDataSet ds(&c);
        ds.SetCommandText(sql);
        ds.Open();
        return ds.FieldNames().isEmpty() ? QString()
                                         : ds.FieldByName(ds.FieldNames()[0]).AsString();
    } catch (const EDatabaseError& e) {
        return QStringLiteral("error: ") + e.Message();
    }
}
}  // namespace

// Every case needs the server driver. The cases share one database whose rows initTestCase loads,
// and writesAreRefusedByTheServer checks after each refused write that those rows are unchanged.
class tst_DbServer : public QObject {
    Q_OBJECT
private:
    // Made in initTestCase and dropped in cleanupTestCase. Both run inside qExec, so the database
    // is gone before VDS_TEST_MAIN stops the test cluster.
    std::unique_ptr<TTempDatabase> db;

    // Sets nothing now: BeforeConnect fills in database, user and password at each log-on, so a
    // connection that logs on again after a failure or a restart gets them afresh. The closure
    // holds c by reference and logOns by pointer, so both must outlive the connection's use. With
    // no database given, the shared one is used.
    void LogOnAs(TSQLConnection& c, const TAccount& account, int* logOns = nullptr,
                 const TTempDatabase* database = nullptr) {
        c.BeforeConnect = [&c, account, logOns, database, this] {
            if (logOns) ++*logOns;
            // db is read at each log-on, not when the closure is made.
            c.SetParam(QStringLiteral("Database"), (database ? database : db.get())->Path());
            c.SetParam(QStringLiteral("User_Name"), account.user);
            c.SetParam(QStringLiteral("Password"), account.password);
        };
    }

private slots:
    void initTestCase() {
        // On the embedded driver the whole group fails here, before any database is made.
        QVERIFY(OnServer());
        db = std::make_unique<TTempDatabase>();
        // AXLE_INFO gets three rows: a name, an empty text and a NULL, so counts of 3 show that
        // rows with empty or NULL names are read too. The outsider role can log on but lacks the
        // reader's role, for the refused log-on row.
        db->Load(QStringLiteral(
            "INSERT INTO AXLE_INFO VALUES ('01', '경부선'), ('02', ''), ('03', NULL);"
            "INSERT INTO ATC_INFO (ATC_ID, ATC_NUM, EQUP_TYPE) VALUES ('0101', 231, '2');"
            "INSERT INTO ATC_NEW_TRAF_INFO VALUES "
            "('0101', '1', '2004-06-15 10:15:00', 120, 85.456, 12.5, '1');"
            "INSERT INTO OVD_MAGM_HIST_INFO VALUES ('0101', '2004-06-15 10:00:00', NULL, 3725, "
            "'N', '');"
            "CREATE ROLE outsider LOGIN PASSWORD 'x';"));
        // A second operator for eachAccountReadsAsItself, beside TestUser's.
        AddOperatorAccount(QStringLiteral("operator2"), QStringLiteral("second"));
    }
    void cleanupTestCase() { db.reset(); }

    // ---- accounts -----------------------------------------------------------------------

    void refusedLogOnGivesTheServersMessage_data() {
        // An empty database column stands for the shared database's path.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Each message is matched as a part of the server's text, through contains.
        QTest::newRow("wrong password") << ""
                                        << "kelnor"
                                        << "guess"
                                        << "password authentication failed for user \"kelnor\"";
        QTest::newRow("unknown account") << ""
                                         << "nobody"
                                         << "x"
                                         << "password authentication failed for user \"nobody\"";
        QTest::newRow("unknown database") << "elsewhere"
                                          << "kelnor"
                                          << "wubrix"
                                          << "database \"elsewhere\" does not exist";
        // The account exists and its password is right, so the refusal comes from the missing
        // CONNECT privilege, not from authentication.
        QTest::newRow("an account without the reader's role")
            << ""
            << "outsider"
            << "x"
            << "User does not have CONNECT privilege";
    }
    void refusedLogOnGivesTheServersMessage() {
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        TSQLConnection c;
        c.SetParam(QStringLiteral("Database"), database.isEmpty() ? db->Path() : database);
        c.SetParam(QStringLiteral("User_Name"), user);
        c.SetParam(QStringLiteral("Password"), password);
        try {
            // Must throw; reaching QFAIL means the server accepted the log-on.
            c.SetConnected(true);
            QFAIL("the log-on must be refused");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
        // A refused log-on leaves the connection closed, so the same object can try again.
        QVERIFY(!c.Connected());
        // The right account on the same connection gets in.
        c.SetParam(QStringLiteral("Database"), db->Path());
        c.SetParam(QStringLiteral("User_Name"), kMonitor.user);
        c.SetParam(QStringLiteral("Password"), kMonitor.password);
        QCOMPARE(One(c, QStringLiteral("SELECT current_user V")), QStringLiteral("kelnor"));
    }

    void eachAccountReadsAsItself_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("monitoring program's fixed account") << "kelnor"
                                                            << "wubrix";
        QTest::newRow("the tests' operator") << TestUser() << TestPassword();
        QTest::newRow("another operator") << "operator2"
                                          << "second";
    }
    void eachAccountReadsAsItself() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TSQLConnection c;
        LogOnAs(c, {user, password});
        // current_user shows that the session runs as the account itself, not as a shared login.
        QCOMPARE(One(c, QStringLiteral("SELECT current_user V")), user);
        // Three rows, including the empty and NULL names: each account can read the table.
        QCOMPARE(One(c, QStringLiteral("SELECT COUNT(*) V FROM AXLE_INFO")), QStringLiteral("3"));
    }

    // ---- the server keeps the programs to reading ----------------------------------------

    void writesAreRefusedByTheServer_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("statement");
        // Row changes, table and function definitions, and a temporary table; any one of them that
        // succeeded would break the test.
        const QStringList writes = {
            "INSERT INTO AXLE_INFO VALUES ('09', 'x')",
            "UPDATE AXLE_INFO SET AXLE_NAME = 'x'",
            "DELETE FROM AXLE_INFO",
            "TRUNCATE AXLE_INFO",
            "DROP TABLE AXLE_INFO",
            "CREATE TABLE MINE (A integer)",
            "CREATE TEMP TABLE MINE (A integer)",
            "CREATE FUNCTION decode(a date, b date, c integer) RETURNS integer LANGUAGE sql AS "
            "'SELECT 1'"};
        // Eight writes for each of two accounts make 16 rows, each named by the account and the
        // statement's first three words, for example "kelnor: DELETE FROM AXLE_INFO".
        for (const TAccount& a : {kMonitor, TAccount{TestUser(), TestPassword()}})
            for (const QString& w : writes)
                QTest::addRow("%s: %s", qPrintable(a.user), qPrintable(w.section(' ', 0, 2)))
                    << a.user << a.password << w;
    }
    void writesAreRefusedByTheServer() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, statement);
        TSQLConnection c;
        LogOnAs(c, {user, password});
        // The account's read-only default is the first guard; privileges hold without it.
        for (const char* session : {"", "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"}) {
            // The SET gives no columns, so success reads as an empty text.
            if (*session) QCOMPARE(Outcome(c, QString::fromLatin1(session)), QString());
            const QString outcome = Outcome(c, statement);
            QVERIFY2(outcome.startsWith(QLatin1String("error: ")), qPrintable(outcome));
            // A failed statement logs the connection off, so the second pass starts on a fresh
            // log-on; that is why its SET runs just before the write, on the same session.
            QVERIFY(!c.Connected());
        }
        // Checks as the monitor account that nothing was written: no row named 'x' and no id '09',
        // and still three rows, which a DELETE, TRUNCATE or DROP would have changed.
        TSQLConnection owner;
        LogOnAs(owner, kMonitor);
        QCOMPARE(One(owner, QStringLiteral("SELECT COUNT(*) V FROM AXLE_INFO WHERE AXLE_NAME = 'x' "
                                           "OR AXLE_ID = '09'")),
                 QStringLiteral("0"));
        QCOMPARE(One(owner, QStringLiteral("SELECT COUNT(*) V FROM AXLE_INFO")),
                 QStringLiteral("3"));
    }

    // ---- connection --------------------------------------------------------------------

    void failedStatementLogsOff() {
        TSQLConnection c;
        int logOns = 0;
        // logOns counts the BeforeConnect calls, one for each log-on.
        LogOnAs(c, kMonitor, &logOns);
        QCOMPARE(One(c, QStringLiteral("SELECT 1 V")), QStringLiteral("1"));
        QCOMPARE(logOns, 1);
        // The server folds the unquoted column name to lower case in its message.
        QVERIFY(Outcome(c, QStringLiteral("SELECT NO_SUCH_COLUMN FROM AXLE_INFO"))
                    .contains(QLatin1String("no_such_column")));
        // The failed statement logged the connection off. The next query logs on again, so logOns
        // goes from 1 to 2.
        QVERIFY(!c.Connected());
        QCOMPARE(One(c, QStringLiteral("SELECT 2 V")), QStringLiteral("2"));
        QCOMPARE(logOns, 2);
    }

    void serverRestartBetweenQueries() {
        TSQLConnection c;
        int logOns = 0;
        LogOnAs(c, kMonitor, &logOns);
        QCOMPARE(One(c, QStringLiteral("SELECT COUNT(*) V FROM AXLE_INFO")), QStringLiteral("3"));
        QVERIFY(c.Connected());
        // The server stops and starts again, so the session this connection holds is gone, while
        // Connected still reads true.
        db->TakeAway();
        db->BringBack();
        // The connection logged on before the restart: its next query logs on afresh and runs.
        QCOMPARE(One(c, QStringLiteral("SELECT COUNT(*) V FROM AXLE_INFO")), QStringLiteral("3"));
        // The query succeeded without an error, so the dropped session was noticed and replaced
        // within it: one more log-on, 2 in all.
        QCOMPARE(logOns, 2);
        QVERIFY(c.Connected());
    }

    void serverDownFailsAndComesBack() {
        TSQLConnection c;
        int logOns = 0;
        LogOnAs(c, kMonitor, &logOns);
        QCOMPARE(One(c, QStringLiteral("SELECT 1 V")), QStringLiteral("1"));
        db->TakeAway();
        // The server is down, so the query fails with libpq's connection message.
        const QString outcome = Outcome(c, QStringLiteral("SELECT 2 V"));
        QVERIFY2(outcome.startsWith(QLatin1String("error: connection to server")),
                 qPrintable(outcome));
        QVERIFY(!c.Connected());
        db->BringBack();
        QCOMPARE(One(c, QStringLiteral("SELECT 3 V")), QStringLiteral("3"));
        // At least 3: the first log-on, at least one attempt while the server was down, and the
        // last one. The number of attempts while it is down is not fixed, so the count is not
        // compared exactly.
        QVERIFY(logOns >= 3);
    }

    // ---- values -------------------------------------------------------------------------

    void valuesReadAsTheEmbeddedDatabaseGivesThem_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        // -1 means AsInteger must throw rather than give a number.
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("null");
        // The time stamp reads with a space between date and time, and as an integer it throws.
        QTest::newRow("time stamp") << "SELECT TYPE_TIME V FROM ATC_NEW_TRAF_INFO"
                                    << "2004-06-15 10:15:00" << -1 << false;
        QTest::newRow("rounded speed") << "SELECT ROUND(SPED, 2) V FROM ATC_NEW_TRAF_INFO"
                                       << "85.46" << 85 << false;
        // 12.5 reads as the integer 13, so AsInteger rounds rather than cutting off the fraction.
        QTest::newRow("rate") << "SELECT OCCU_RATE V FROM ATC_NEW_TRAF_INFO"
                              << "12.5" << 13 << false;
        QTest::newRow("count") << "SELECT COUNT(*) V FROM AXLE_INFO"
                               << "3" << 3 << false;
        QTest::newRow("NULL number") << "SELECT THRESHOLD V FROM OVD_MAGM_HIST_INFO"
                                     << "" << 0 << true;
        // The ECHO column holds '' and reads as NULL, with 0 as an integer.
        QTest::newRow("empty text reads like NULL") << "SELECT ECHO V FROM OVD_MAGM_HIST_INFO"
                                                    << "" << 0 << true;
        QTest::newRow("empty text as a number") << "SELECT '' V"
                                                << "" << 0 << true;
        // A single blank stays text: not NULL, and no number.
        QTest::newRow("a blank is no empty text") << "SELECT ' ' V"
                                                  << " " << -1 << false;
        // The text keeps its blanks, while AsInteger reads past them to 42.
        QTest::newRow("number text") << "SELECT ' 42 ' V"
                                     << " 42 " << 42 << false;
    }
    void valuesReadAsTheEmbeddedDatabaseGivesThem() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, null);
        TSQLConnection c;
        LogOnAs(c, kMonitor);
        TSQLClientDataSet ds(&c);
        ds.SetCommandText(sql);
        ds.Open();
        const TField f = ds.FieldByName(QStringLiteral("V"));
        QCOMPARE(f.AsString(), text);
        QCOMPARE(f.IsNull(), null);
        if (integer >= 0)
            QCOMPARE(f.AsInteger(), integer);
        else
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.AsInteger());
    }

    // ---- quoting --------------------------------------------------------------------------

    // A database whose sessions start with a backslash as an escape in quoted texts, as some
    // sites keep it for old clients: what the programs quote stays the value it was.
    void quotedValuesStayValuesWhereBackslashesEscape_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        // Texts where a backslash before a quote, or at the end, would change where the literal
        // ends if backslashes escaped.
        QTest::newRow("a quote after a backslash") << "AXLE_NAME"
                                                   << R"(x\' OR 1=1 --)";
        QTest::newRow("a backslash at the end") << "AXLE_NAME"
                                                << R"(ends\)";
        QTest::newRow("a stored id holding a backslash") << "AXLE_ID"
                                                         << R"(0\1)";
    }
    void quotedValuesStayValuesWhereBackslashesEscape() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        // A database of its own, so that switching off standard_conforming_strings leaves the
        // shared database as it is.
        TTempDatabase escaping;
        // Dollar quotes take every character as it is, whatever the session's setting.
        escaping.Load(QStringLiteral("ALTER DATABASE \"%1\" SET standard_conforming_strings = off;"
                                     "INSERT INTO AXLE_INFO VALUES ('01', '경부선'), "
                                     "('02', $$x\\' OR 1=1 --$$), ('03', $$ends\\$$), "
                                     "($$0\\1$$, '호남선');")
                          .arg(escaping.Path()));
        TSQLConnection c;
        // Logs on to escaping instead of the shared database.
        LogOnAs(c, kMonitor, nullptr, &escaping);
        TSQLClientDataSet ds(&c);
        // The database's own default is in place: a session that does not ask gets it.
        QCOMPARE(FirstRowValue(ds,
                               QStringLiteral("SELECT setconfig[1] V FROM pg_db_role_setting "
                                              "WHERE setdatabase = (SELECT oid FROM pg_database "
                                              "WHERE datname = current_database())"),
                               TLogOn::ForTheQuery, QStringLiteral("V")),
                 QStringLiteral("standard_conforming_strings=off"));
        // Each value is stored in exactly one row, so the count is 1 only if the quoted literal
        // reaches the server as the same text. A literal read with backslash escapes would match
        // nothing, fail, or, for the first row, leave "OR 1=1" in force and count all four rows.
        const QString sql = QStringLiteral("SELECT COUNT(*) V FROM AXLE_INFO WHERE %1 = %2")
                                .arg(column, SqlLiteral(value));
        QString matches;
        // An error is kept as text, so a failed comparison shows the server's message.
        try {
            matches = FirstRowValue(ds, sql, TLogOn::ForTheQuery, QStringLiteral("V"));
        } catch (const EDatabaseError& e) {
            matches = QStringLiteral("error: ") + e.Message();
        }
        QCOMPARE(matches, QStringLiteral("1"));
    }

    // The site's own session options stay in force beside the programs' own.
    void sitesSessionOptionsStay() {
        // Puts PGOPTIONS back as it was, set or unset, even when a QCOMPARE fails and returns
        // early.
        const auto restore = qScopeGuard(
            [set = qEnvironmentVariableIsSet("PGOPTIONS"), previous = qgetenv("PGOPTIONS")] {
                if (set)
                    qputenv("PGOPTIONS", previous);
                else
                    qunsetenv("PGOPTIONS");
            });
        // libpq reads PGOPTIONS at log-on; the second option holds a quote escaped with a
        // backslash.
        qputenv("PGOPTIONS", "-c work_mem=5MB -c application_name=site\\'s");
        TSQLConnection c;
        LogOnAs(c, kMonitor);
        // Expected: both of the site's options hold, with the quote kept, and
        // standard_conforming_strings still reads on.
        QCOMPARE(One(c, QStringLiteral("SELECT current_setting('work_mem') || ' ' || "
                                       "current_setting('application_name') || ' ' || "
                                       "current_setting('standard_conforming_strings') V")),
                 QStringLiteral("5MB site's on"));
    }

    // ---- the Oracle functions, alike on both --------------------------------------------

    void oracleRulesOnBothDrivers_data() {
        // Each expression must give the same text on the server and on the embedded file.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3 args, match") << "DECODE('1','1','in')"
                                       << "in";
        QTest::newRow("3 args, no match gives NULL") << "DECODE('2','1','in')"
                                                     << "";
        QTest::newRow("4 args, default") << "DECODE('3','1','in','other')"
                                         << "other";
        QTest::newRow("NULL expression takes the default") << "DECODE(NULL,'1','a','z')"
                                                           << "z";
        // NULL does not match a NULL search value, so the default 'z' is taken.
        QTest::newRow("NULL never matches NULL") << "DECODE(NULL,NULL,'a','z')"
                                                 << "z";
        QTest::newRow("text search against a number") << "DECODE(1,'1','in','out')"
                                                      << "in";
        QTest::newRow("number search against a text") << "DECODE('2',2,'yes','no')"
                                                      << "yes";
        // '02' and 2 compare by value, so they match.
        QTest::newRow("numeric text by value") << "DECODE('02',2,'yes','no')"
                                               << "yes";
        QTest::newRow("text that holds no number") << "DECODE('x',2,'yes','no')"
                                                   << "no";
        // '1 ' and '1' differ as texts, so the trailing blank makes no match.
        QTest::newRow("texts compare exactly") << "DECODE('1 ','1','a','z')"
                                               << "z";
        QTest::newRow("number results with a number default") << "ROUND(DECODE('1','1',85.456,0),2)"
                                                              << "85.46";
        QTest::newRow("number default when none match") << "DECODE('2','1',85.456,0)"
                                                        << "0";
        QTest::newRow("TO_CHAR of a time stamp") << "TO_CHAR(TYPE_TIME,'YYYY-MM-DD')"
                                                 << "2004-06-15";
        QTest::newRow("TO_CHAR with time elements") << "TO_CHAR(TYPE_TIME,'YYYY/MM/DD HH24:MI:SS')"
                                                    << "2004/06/15 10:15:00";
        // IOFL_TYPE holds '1' in the one traffic row: it equals a bare 1, but not a bare 2.
        QTest::newRow("text column against a bare number")
            << "CASE WHEN IOFL_TYPE = 1 THEN 'y' ELSE 'n' END"
            << "y";
        QTest::newRow("bare number against a text column")
            << "CASE WHEN 2 = IOFL_TYPE THEN 'y' ELSE 'n' END"
            << "n";
        QTest::newRow("text column against a quoted number")
            << "CASE WHEN IOFL_TYPE = '1' THEN 'y' ELSE 'n' END"
            << "y";
    }
    // The server gives its answer first. Then, within TDriverScope, an embedded file gets the same
    // traffic row and runs the same statement. The file is declared after the scope, so it is
    // removed while the embedded driver is still in force, and the scope then restores the driver.
    void oracleRulesOnBothDrivers() {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        const QString sql = QStringLiteral("SELECT %1 V FROM ATC_NEW_TRAF_INFO").arg(expr);
        TSQLConnection server;
        LogOnAs(server, kMonitor);
        QCOMPARE(One(server, sql), expected);
        TDriverScope embedded("QSQLITE");
        TTempDatabase file;
        file.Load(
            QStringLiteral("INSERT INTO ATC_NEW_TRAF_INFO VALUES "
                           "('0101', '1', '2004-06-15 10:15:00', 120, 85.456, 12.5, '1');"));
        TSQLConnection c;
        // No account is set for the file; only its path is.
        c.SetParam(QStringLiteral("Database"), file.Path());
        QCOMPARE(One(c, sql), expected);
    }
};

// The main creates the application, runs the cases, then stops the test cluster.
VDS_TEST_MAIN(tst_DbServer)
#include "tst_DbServer.moc"
