// The stand-in communication server as the tests and the demo rely on it: how it reads a request
// that arrives in pieces or malformed, what it answers, its refusal, and the program form.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

#include "ChildProcessSkip.h"
#include "StandInServer.h"
#include "TestSupport.h"
#include "WireBytes.h"

// Registers TMisbehaviour with Qt's meta-type system so that replyInPieces can use it as a data
// column.
Q_DECLARE_METATYPE(TMisbehaviour)

namespace {

// A plain client that sends exactly the pieces it is given.
class TRawClient {
public:
    // Connects to the loopback address at construction. A failed connect is kept in m_connected
    // instead of failing the test, so a refusal can be asserted.
    explicit TRawClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    // Closing the descriptor ends the connection when the client leaves scope.
    ~TRawClient() { ::close(m_fd); }
    bool Connected() const { return m_connected; }
    bool Send(const QByteArray& piece) {
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE. The piece counts as
        // sent only if one send took all its bytes.
        return ::send(m_fd, piece.constData(), static_cast<size_t>(piece.size()), MSG_NOSIGNAL) ==
               piece.size();
    }
    // Each receive's bytes until the server closes or nothing comes for timeoutMs.
    QList<QByteArray> ReadPieces(int timeoutMs, bool* closed) {
        // Each recv result becomes its own entry, so the way the server split its reply stays
        // visible; the 64-byte buffer also splits longer replies.
        QList<QByteArray> pieces;
        *closed = false;
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            // A timeout or a poll error ends the reading with closed left false.
            if (::poll(&p, 1, timeoutMs) <= 0) return pieces;
            char buffer[64];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // A recv of 0 is an orderly close, and a failure is treated the same way.
            if (n <= 0) {
                *closed = true;
                return pieces;
            }
            pieces << QByteArray(buffer, static_cast<int>(n));
        }
    }
    // Everything until the server closes or nothing comes for timeoutMs.
    QByteArray ReadAll(int timeoutMs, bool* closed) { return ReadPieces(timeoutMs, closed).join(); }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// A whole request of controller 0103.
QByteArray Request(int opcode) {
    // The length field "3" counts the three frame bytes that follow it, as the program's log line
    // "length 3" confirms.
    return LengthField("3") + Bytes({1, 3, opcode});
}

// Starts vds-commsim on a free port: its first line, which names the port, or empty when it
// said nothing within 5 s.
QString StartProgram(QProcess& sim, const QStringList& arguments) {
    // Port 0 lets the program pick a free port and name it in its first line. qWaitFor keeps
    // events running and gives up after 5 s.
    sim.start(QStringLiteral(VDS_COMMSIM), QStringList{"--port", "0"} + arguments);
    if (!sim.waitForStarted() || !QTest::qWaitFor([&sim] { return sim.canReadLine(); }, 5000))
        return {};
    return QString::fromUtf8(sim.readLine());
}

// Returns -1 when the line is not the listening line, for example an error message, which callers
// then print on failure.
int PortOf(const QString& firstLine) {
    const auto m =
        QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)")).match(firstLine);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

// init gives every test a fresh, started server and cleanup drops it, so statuses, handlers and
// misbehaviours never carry over between tests.
class tst_StandInServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TStandInServer> server;

private slots:
    void init() {
        server = std::make_unique<TStandInServer>();
        QVERIFY2(server->Start(), server->Error().c_str());
    }
    void cleanup() { server.reset(); }

    void requestInPiecesIsPutTogether() {
        std::atomic<int> seen{0};
        // seen is atomic because the handler runs on the server's side while this thread reads the
        // count.
        server->SetOnFrame([&](const TReceivedFrame& r, bool accepted) {
            if (r.Opcode() == 14 && accepted) ++seen;
        });
        TRawClient client(server->Port());
        QVERIFY(client.Connected());
        const QByteArray field = LengthField("5");
        // The length field is split after its first byte, and the frame arrives in three more
        // sends, so the server must reassemble it across reads.
        QVERIFY(client.Send(field.left(1)));
        QVERIFY(client.Send(field.mid(1)));
        QVERIFY(client.Send(QByteArray("\x01\x03", 2)));
        QVERIFY(client.Send(QByteArray("\x0e\x03", 2)));
        QVERIFY(client.Send(QByteArray("\x3c", 1)));
        bool closed = false;
        QCOMPARE(client.ReadAll(300, &closed), TStandInServer::kAccepted);
        QVERIFY(server->WaitForFrames(1, 1000));
        // The stored frame holds only the bytes after the length field; the field itself is kept
        // separately and compared next.
        QCOMPARE(server->Frames().at(0).frame, QByteArray("\x01\x03\x0e\x03\x3c", 5));
        QCOMPARE(server->Frames().at(0).lengthField, field);
        QCOMPARE(seen.load(), 1);
    }

    void malformedLengthFieldIsDropped_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("no digits") << LengthField("");
        QTest::newRow("letters") << LengthField("1a");
        QTest::newRow("more than any request") << LengthField("99999");
    }
    void malformedLengthFieldIsDropped() {
        QFETCH(QByteArray, field);
        TRawClient client(server->Port());
        QVERIFY(client.Send(field));
        bool closed = false;
        // A malformed field gets no answer and a closed connection, and no frame is recorded.
        QCOMPARE(client.ReadAll(2000, &closed), QByteArray());
        QVERIFY(closed);
        QVERIFY(server->Frames().empty());
    }

    void statusesArePaddedAndPerOpcode() {
        server->SetStatus(12, "1");
        server->SetDefaultStatus("E");
        // A status is padded with zero bytes to the 12-byte reply: "1" becomes one byte plus 11
        // zeros.
        QCOMPARE(server->StatusFor(12), QByteArray("1", 1) + QByteArray(11, '\0'));
        QCOMPARE(server->StatusFor(13), QByteArray("E", 1) + QByteArray(11, '\0'));
        std::atomic<int> refused{0}, accepted{0};
        server->SetOnFrame([&](const TReceivedFrame&, bool ok) { ++(ok ? accepted : refused); });
        for (int opcode : {12, 13}) {
            // A fresh connection for each request, read until the server closes or 300 ms pass
            // without data.
            TRawClient client(server->Port());
            QVERIFY(client.Send(Request(opcode)));
            bool closed = false;
            QCOMPARE(client.ReadAll(300, &closed), server->StatusFor(opcode));
        }
        QCOMPARE(refused.load(), 1);   // "1": refused
        QCOMPARE(accepted.load(), 1);  // "E": a letter first counts as accepted
        server->ClearStatuses();
        // After ClearStatuses, every opcode is answered with kAccepted again.
        QCOMPARE(server->StatusFor(12), TStandInServer::kAccepted);
    }

    // What the old handler uses may go once SetOnFrame returns, also while a request is in it.
    void replacedHandlerHasEndedWhenSetOnFrameReturns() {
        std::atomic<bool> oldEntered{false}, oldEnded{false};
        std::atomic<int> oldCalls{0}, newCalls{0};
        server->SetOnFrame([&](const TReceivedFrame&, bool) {
            ++oldCalls;
            oldEntered = true;
            // Slow, as a database write may be.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            oldEnded = true;
        });
        TRawClient first(server->Port());
        QVERIFY(first.Send(Request(12)));
        // Waits until the old handler is inside its sleep, so that the next SetOnFrame call
        // overlaps a running request.
        QVERIFY(QTest::qWaitFor([&] { return oldEntered.load(); }, 2000));
        server->SetOnFrame([&](const TReceivedFrame&, bool) { ++newCalls; });
        // oldEnded already being true means SetOnFrame did not return before the 200 ms sleep
        // finished.
        QVERIFY(oldEnded.load());
        TRawClient second(server->Port());
        QVERIFY(second.Send(Request(13)));
        QTRY_COMPARE_WITH_TIMEOUT(newCalls.load(), 1, 2000);
        // The second request reached only the new handler.
        QCOMPARE(oldCalls.load(), 1);
    }

    void replyInPieces_data() {
        QTest::addColumn<TMisbehaviour>("misbehaviour");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("pieces");  // at least; the network may still join some
        QTest::addColumn<bool>("closes");
        QTest::newRow("split: two halves")
            << TMisbehaviour::SplitReply << TStandInServer::kAccepted << 2 << false;
        QTest::newRow("byte by byte")
            << TMisbehaviour::ByteByByteReply << TStandInServer::kAccepted << 2 << false;
        QTest::newRow("short: 11 bytes, then closed")
            << TMisbehaviour::ShortReply << TStandInServer::kAccepted.left(11) << 1 << true;
    }
    void replyInPieces() {
        QFETCH(TMisbehaviour, misbehaviour);
        QFETCH(QByteArray, reply);
        QFETCH(int, pieces);
        QFETCH(bool, closes);
        server->SetMisbehaviour(misbehaviour);
        // A client the machine holds up past a gap reads two pieces as one: that is the
        // network's doing, so a few tries may be needed; a server that does not split fails all.
        QList<QByteArray> got;
        // Up to five connections; the loop stops early once a reply arrives in enough pieces.
        // Every try still checks the joined bytes and whether the server closed.
        for (int tries = 0; tries < 5 && got.size() < pieces; ++tries) {
            TRawClient client(server->Port());
            QVERIFY(client.Send(Request(12)));
            bool closed = false;
            got = client.ReadPieces(500, &closed);
            QCOMPARE(got.join(), reply);
            QCOMPARE(closed, closes);
        }
        QVERIFY2(got.size() >= pieces, qPrintable(QString::number(got.size())));
    }

    void refuseClosesThePortAndLeavingItOpensTheSamePort() {
        const int port = server->Port();
        server->SetMisbehaviour(TMisbehaviour::Refuse);
        // While Refuse is set, connecting to the port fails.
        QVERIFY(!TRawClient(port).Connected());
        server->SetMisbehaviour(TMisbehaviour::None);
        // Leaving Refuse keeps the same port number, so a client that already knows it can
        // reconnect.
        QCOMPARE(server->Port(), port);
        TRawClient client(port);
        QVERIFY(client.Connected());
        QVERIFY(client.Send(Request(12)));
        bool closed = false;
        QCOMPARE(client.ReadAll(300, &closed), TStandInServer::kAccepted);
    }

    void stopEndsHeldConnections() {
        // With Silent, the frame is still recorded but nothing is answered, and the connection is
        // held open.
        server->SetMisbehaviour(TMisbehaviour::Silent);
        TRawClient client(server->Port());
        QVERIFY(client.Send(Request(12)));
        QVERIFY(server->WaitForFrames(1, 1000));
        QCOMPARE(server->OpenConnectionCount(), 1);
        // Stop must close the held connection: the client reads nothing and sees the close.
        server->Stop();
        QVERIFY(!server->Running());
        bool closed = false;
        QCOMPARE(client.ReadAll(2000, &closed), QByteArray());
        QVERIFY(closed);
    }

    void programLogsRequestsAndEndsOnTerminate() {
        VDS_SKIP_WITHOUT_CHILD_PROCESSES();
        QProcess sim;
        // The status for opcode 12 is twelve characters beginning with "1", which the client sees
        // as its first byte; opcode 13 keeps the default, whose first byte the test expects to be
        // "0".
        const QString first = StartProgram(sim, {"--status", "12=100000000000"});
        const int port = PortOf(first);
        QVERIFY2(port > 0, qPrintable(first));
        for (int opcode : {12, 13}) {
            TRawClient client(port);
            QVERIFY(client.Connected());
            QVERIFY(client.Send(Request(opcode)));
            bool closed = false;
            QCOMPARE(client.ReadAll(500, &closed).left(1), QByteArray(opcode == 12 ? "1" : "0"));
        }
        QByteArray log;
        // Reads standard output until the line for opcode 13 appears, keeping everything read so
        // far in log.
        QTRY_VERIFY_WITH_TIMEOUT((log += sim.readAll()).contains("opcode 13"), 5000);
        // Each line gives the opcode, the length, the verdict and the frame bytes in hex.
        QVERIFY2(log.contains("opcode 12 length 3 refused: 01 03 0c\n"), log.constData());
        QVERIFY2(log.contains("opcode 13 length 3 accepted: 01 03 0d\n"), log.constData());
        // On this platform terminate sends SIGTERM, and the program is expected to end normally
        // with code 0.
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
    }

    void programStartsInDemoModeOnADatabase() {
        VDS_SKIP_WITHOUT_CHILD_PROCESSES();
        TTempDatabase db;
        QProcess sim;
        const QString first = StartProgram(sim, {"--db", db.Path(), "--demo"});
        // In demo mode, the first line ends with " (demo)".
        QVERIFY2(first.endsWith(QStringLiteral(" (demo)\n")), qPrintable(first));
        const int port = PortOf(first);
        QVERIFY2(port > 0, qPrintable(first));
        TRawClient client(port);
        QVERIFY(client.Send(Request(21)));
        bool closed = false;
        QCOMPARE(client.ReadAll(500, &closed), TStandInServer::kAccepted);
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
    }

    void programRejectsBadOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("demo without a database") << QStringList{"--port", "0", "--demo"};
        QTest::newRow("missing database file")
            << QStringList{"--port", "0", "--db", "/nonexistent/kelnor"};
        // Thirteen characters, one more than the 12-byte reply.
        QTest::newRow("status too long")
            << QStringList{"--port", "0", "--status", "12=0000000000000"};
        QTest::newRow("status without opcode") << QStringList{"--port", "0", "--status", "=1"};
        // A port number above 65535.
        QTest::newRow("port out of range") << QStringList{"--port", "70000"};
    }
    void programRejectsBadOptions() {
        QFETCH(QStringList, args);
        VDS_SKIP_WITHOUT_CHILD_PROCESSES();
        QProcess sim;
        sim.start(QStringLiteral(VDS_COMMSIM), args);
        QVERIFY(sim.waitForFinished(5000));
        // Every bad option must end the program with code 2 and a message on standard error.
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(!sim.readAllStandardError().isEmpty());
    }
};

VDS_TEST_MAIN(tst_StandInServer)
#include "tst_StandInServer.moc"
