/*
 * Sets up the programs' application object: the constructor installs an 11-pixel NanumGothic font
 * and Qt's Korean translation, and every event then passes through notify. notify records each key
 * release's time for IsKeyRepeat, drops presses that a TClickGate ancestor refuses, and catches
 * what a handler throws. Failures from notify, HandleException and ReportException all end in
 * HandleMessage, which shows one box at a time and counts the rest. Windows given to Own are
 * deleted newest first by FreeOwned, after RunMainWindow's loop and again in the destructor;
 * Terminate keeps RunMainWindow and Run from entering the loop.
 */
#include "Application.h"

#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMouseEvent>

#include "Link.h"
#include "UiHooks.h"

Q_LOGGING_CATEGORY(lcApp, "vds.app")

namespace {
const QString kUnknownError = QStringLiteral("Unknown error");

// The windows' height -11 fonts ("굴림", "MS Sans Serif"): the character height, without leading.
constexpr int kDesignedFontPixels = 11;
}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    UseDesignedFont();
    LoadQtTranslation();
    // A slow communication server must not freeze the windows.
    SetLinkWait(&BusyPoll);
}

void TApplication::UseDesignedFont() {
    QFont font(QStringLiteral("NanumGothic"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kDesignedFontPixels);
    setFont(font);
}

void TApplication::LoadQtTranslation() {
    if (m_qtTranslation.load(QLocale(QLocale::Korean, QLocale::SouthKorea),
                             QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslation);
}

namespace {
// Only mouse presses and double-clicks on widgets are checked. The walk starts at the clicked
// widget itself and goes up through its parents, and the first TClickGate found decides; with no
// gate, the click goes on.
bool RefusedByItsWindow(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    if (!receiver->isWidgetType()) return false;
    const auto* target = static_cast<const QWidget*>(receiver);
    for (const QWidget* w = target; w; w = w->parentWidget())
        if (const auto* gate = dynamic_cast<const TClickGate*>(w))
            return gate->RefusesClick(target, *static_cast<const QMouseEvent*>(event));
    return false;
}
}  // namespace

TApplication::~TApplication() {
    // Removes the wait hook set in the constructor before the owned windows are deleted.
    SetLinkWait(nullptr);
    FreeOwned();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // insert overwrites, so only each key's latest release is kept: a release stamped 5000
        // followed by a press stamped 5000 makes that press a repeat.
        m_keyReleasedAt.insert(key->key(), key->timestamp());
    }
    if (RefusedByItsWindow(receiver, event)) {
        // Taken, so it goes to no parent either.
        event->accept();
        return true;
    }
    QString what;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
        what = kUnknownError;
    }
    // Reached only after a catch; the event then counts as not handled.
    ++m_lastResort;
    qCWarning(lcApp, "an unguarded handler of %s threw: %s", receiver->metaObject()->className(),
              qPrintable(what));
    HandleMessage(what);
    return false;
}

void TApplication::HandleException(const std::exception& e) {
    HandleMessage(QString::fromUtf8(e.what()));
}

void TApplication::HandleMessage(const QString& message) {
    if (m_reporting) {
        // One box at a time; the text is not lost.
        ++m_suppressed;
        qCWarning(lcApp, "not shown, a box is already open: %s", qPrintable(message));
        return;
    }
    m_reporting = true;
    try {
        ShowMessage(message);
    } catch (...) {
        // Cleared before the rethrow, so a failing box does not silence every later report.
        m_reporting = false;
        throw;
    }
    m_reporting = false;
}

void TApplication::Own(QWidget* widget) {
    if (widget) m_owned.append(QPointer<QWidget>(widget));
}

void TApplication::FreeOwned() {
    // Newest first, as children made later may refer to earlier ones.
    while (!m_owned.isEmpty()) {
        QPointer<QWidget> w = m_owned.takeLast();
        // A window that deleted itself leaves a null QPointer, and deleting null does nothing.
        delete w.data();
    }
}

void TApplication::Terminate() {
    m_terminated = true;
    quit();
}

int TApplication::RunMainWindow(QWidget* mainWindow) {
    int rc = 0;
    if (!m_terminated) {
        mainWindow->show();
        rc = exec();
    }
    // Runs even when Terminate kept the loop from starting.
    FreeOwned();
    return rc;
}

int TApplication::Run() {
    if (m_terminated) return 0;
    return exec();
}

bool IsKeyRepeat(const QKeyEvent& key) {
    if (key.isAutoRepeat()) return true;
    // Null when the running application is not a TApplication; then only the platform's own flag
    // counts.
    const TApplication* app = Application();
    // A time of 0 is no time: events made by code, not by the keyboard.
    return app && key.type() == QEvent::KeyPress && key.timestamp() != 0 &&
           app->m_keyReleasedAt.value(key.key()) == key.timestamp();
}

TApplication* Application() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

namespace {
void Report(const QString& message) {
    // Without a TApplication, the message is shown directly, with no one-box limit.
    if (TApplication* app = Application())
        app->HandleMessage(message);
    else
        ShowMessage(message);
}
}  // namespace

void ReportException(const std::exception& e) {
    Report(QString::fromUtf8(e.what()));
}

void ReportUnknownException() {
    Report(kUnknownError);
}
