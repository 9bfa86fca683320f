/*
 * Runs the same SQL text on an SQLite copy and a PostgreSQL copy of the demo data and describes
 * any way the two answers differ. Run opens one connection under a given driver and turns the
 * whole result into strings. Compare checks, in this order, the errors, the column lists, the
 * order of any given columns, and then the rows as multisets. VerifySameRows applies Compare to a
 * list of texts and also demands that at least one row came back in total.
 */
#include "SqlTextComparison.h"

#include <QTest>
#include <algorithm>

#include "Db.h"
#include "TestSupport.h"

namespace {
// Each row holds its values in the order of columns. A non-empty error means the database raised,
// and columns is then left empty.
struct TResult {
    QStringList columns;
    QList<QStringList> rows;
    QString error;
};

// As the monitoring program logs on: its fixed account, which reads and nothing else.
TResult Run(const char* driver, const QString& database, const QString& sql) {
    // Locals are destroyed in reverse order, so the driver variable stays set for the whole life
    // of the connection and the dataset.
    TDriverScope scope(driver);
    TSQLConnection connection;
    connection.SetParam(QStringLiteral("Database"), database);
    connection.SetParam(QStringLiteral("User_Name"), QStringLiteral("kelnor"));
    connection.SetParam(QStringLiteral("Password"), QStringLiteral("wubrix"));
    TSQLClientDataSet ds(&connection);
    TResult result;
    try {
        ds.SetCommandText(sql);
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            QStringList row;
            for (const QString& c : ds.FieldNames()) row << ds.FieldByName(c).AsString();
            result.rows << row;
        }
        // The column list is taken only after every row was read; a raise before this point leaves
        // it empty.
        result.columns = ds.FieldNames();
    } catch (const EDatabaseError& e) {
        result.error = e.Message();
    }
    return result;
}

// Columns are looked up by their upper-cased names. A missing column yields a placeholder value,
// so both sides still line up position by position.
QList<QStringList> Projected(const TResult& r, const QStringList& columns) {
    QList<int> at;
    for (const QString& c : columns) at << r.columns.indexOf(c.toUpper());
    QList<QStringList> out;
    for (const QStringList& row : r.rows) {
        QStringList p;
        for (int i : at) p << (i >= 0 ? row.value(i) : QStringLiteral("<no column>"));
        out << p;
    }
    return out;
}

QString Shown(const QList<QStringList>& rows) {
    QStringList lines;
    // At most six rows are spelled out. With nine rows, the text shows six bracketed rows and then
    // "... 9 rows".
    for (const QStringList& r : rows.mid(0, 6))
        lines << QLatin1Char('[') + r.join(QLatin1Char('|')) + QLatin1Char(']');
    if (rows.size() > 6) lines << QStringLiteral("... %1 rows").arg(rows.size());
    return lines.join(QLatin1Char(' '));
}
}  // namespace

TDemoOnBothDrivers::TDemoOnBothDrivers() {
    const QString demo = DemoData();
    {
        TDriverScope scope("QSQLITE");
        m_embedded = std::make_unique<TTempDatabase>();
    }
    m_embedded->Load(demo);
    {
        TDriverScope scope("QPSQL");
        m_server = std::make_unique<TTempDatabase>();
    }
    m_server->Load(demo);
}

TDemoOnBothDrivers::~TDemoOnBothDrivers() = default;

QStringList TDemoOnBothDrivers::Values(const QString& sql) const {
    const TResult r = Run("QSQLITE", m_embedded->Path(), sql);
    // A broken query ends the whole test process; it does not fail a single test.
    if (!r.error.isEmpty()) qFatal("%s: %s", qPrintable(sql), qPrintable(r.error));
    QStringList values;
    for (const QStringList& row : r.rows) values << row.value(0);
    return values;
}

QString TDemoOnBothDrivers::Compare(const QString& sql, const QStringList& orderedBy,
                                    int* rows) const {
    const TResult embedded = Run("QSQLITE", m_embedded->Path(), sql);
    const TResult server = Run("QPSQL", m_server->Path(), sql);
    *rows = int(embedded.rows.size());
    if (!embedded.error.isEmpty() || !server.error.isEmpty())
        return QStringLiteral("embedded: %1; server: %2").arg(embedded.error, server.error);
    if (embedded.columns != server.columns)
        return QStringLiteral("columns: %1 against %2")
            .arg(embedded.columns.join(QLatin1Char(',')), server.columns.join(QLatin1Char(',')));
    // Row order is compared only on the named columns, so ties between the sides may still come
    // back in different orders of the other columns.
    if (!orderedBy.isEmpty() && Projected(embedded, orderedBy) != Projected(server, orderedBy))
        return QStringLiteral("order by %1: %2 against %3")
            .arg(orderedBy.join(QLatin1Char(',')), Shown(Projected(embedded, orderedBy)),
                 Shown(Projected(server, orderedBy)));
    // Sorting both copies makes the final check ignore order. set_difference keeps multiplicity,
    // so a row returned twice on one side and once on the other appears once in onlyA.
    QList<QStringList> a = embedded.rows, b = server.rows;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) {
        QList<QStringList> onlyA, onlyB;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
        return QStringLiteral("rows only embedded: %1; only on the server: %2")
            .arg(Shown(onlyA), Shown(onlyB));
    }
    return {};
}

// Builds a list for an SQL IN clause, doubling each single quote: a'b becomes 'a''b'. An empty
// list gives an empty string.
QString QuotedList(const QStringList& values) {
    QStringList quoted;
    for (const QString& v : values)
        quoted << QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) +
                      QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

void VerifySameRows(const TDemoOnBothDrivers& demo, const QStringList& texts,
                    const QStringList& orderedBy) {
    int total = 0;
    for (const QString& sql : texts) {
        int rows = 0;
        const QString difference = demo.Compare(sql, orderedBy, &rows);
        // QVERIFY2 returns from this function on the first difference, so later texts are not run.
        QVERIFY2(difference.isEmpty(), qPrintable(sql + QStringLiteral("\n") + difference));
        total += rows;
    }
    // Without this check, texts that all return nothing would pass without comparing any row.
    QVERIFY(total > 0);
}
