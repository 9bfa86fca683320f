#include "UiHooks.h"

#include <poll.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QSpacerItem>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <utility>

#include "Application.h"
#include "Link.h"

namespace {
TMessageHook& MessageHook() {
    static TMessageHook hook;
    return hook;
}
TSleepHook& SleepHook() {
    static TSleepHook hook;
    return hook;
}
TIntervalHook& IntervalHook() {
    static TIntervalHook hook;
    return hook;
}
// The key press that closed a box; key 0 for none.
struct TBoxClosingPress {
    int key = 0;
    quint64 timestamp = 0;
};
TBoxClosingPress& ClosingPress() {
    static TBoxClosingPress press;
    return press;
}

// Input on its way to box: to its window or to one of its widgets.
bool IsFor(const QWidget* box, const QObject* receiver) {
    if (!box) return false;
    if (receiver == box->windowHandle()) return true;
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    return widget && (widget == box || box->isAncestorOf(widget));
}

bool IsOperatorInput(const QObject* receiver, const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // The window manager's close button. A window the program closes gets a spontaneous
            // close too, but only at the platform window; its widget's own event is not.
            return event->spontaneous() && receiver->isWidgetType();
        default:
            return false;
    }
}

// For the time of a wait: drops operator input, shows the busy cursor. A box that opens inside
// the wait is the operator's to close, so it takes its own input; nothing else does.
class TBusyState : public QObject {
public:
    TBusyState() : m_modalAtStart(QApplication::activeModalWidget()) {
        qApp->installEventFilter(this);
        m_cursor = qobject_cast<QGuiApplication*>(qApp) != nullptr;
        if (m_cursor) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyState() override {
        if (m_cursor) QGuiApplication::restoreOverrideCursor();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsOperatorInput(receiver, event) || ForBoxOpenedInside(receiver)) return false;
        // An ignored close keeps its window open; accepted input goes no further up.
        event->setAccepted(event->type() != QEvent::Close);
        return true;
    }

private:
    bool ForBoxOpenedInside(const QObject* receiver) const {
        const QWidget* box = QApplication::activeModalWidget();
        return box != m_modalAtStart && IsFor(box, receiver);
    }

    QPointer<QWidget> m_modalAtStart;
    bool m_cursor = false;
};

// For the time a box is open: it takes only input given while it is open. A key held since
// before it opened neither closes it by a repeat nor presses its button by the release: Qt's
// dialog closes on every Return it gets, and its buttons click on a release whose press they
// never saw. Notes the key press that closed it.
class TBoxInput : public QObject {
public:
    // box outlives this.
    explicit TBoxInput(const QWidget* box) : m_box(box) { qApp->installEventFilter(this); }
    ~TBoxInput() override { qApp->removeEventFilter(this); }

    // The last key press the box took, unless a click came after it.
    TBoxClosingPress LastPress() const { return m_lastPress; }

protected:
    // Each event passes twice, at the box's window and at its focused button: decided alike.
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsFor(m_box, receiver)) return false;
        switch (event->type()) {
            case QEvent::KeyPress: {
                const auto* key = static_cast<const QKeyEvent*>(event);
                if (IsKeyRepeat(*key)) return Drop(event);
                m_pressedHere.insert(key->key());
                m_lastPress = {key->key(), key->timestamp()};
                return false;
            }
            case QEvent::KeyRelease:
                if (!m_pressedHere.contains(static_cast<const QKeyEvent*>(event)->key()))
                    return Drop(event);
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                m_lastPress = {};
                return false;
            default:
                return false;
        }
    }

private:
    static bool Drop(QEvent* event) {
        event->accept();
        return true;
    }

    const QWidget* m_box;
    QSet<int> m_pressedHere;
    TBoxClosingPress m_lastPress;
};

// A box is only as wide as its text, and a window manager cuts the title of a narrow one to a
// few letters: the box gets room for its title in a bold face beside a title bar's buttons.
void WidenForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics fm(font);
    constexpr int kTitleBarButtonsInLines = 8;  // an icon and up to four buttons, with margins
    const int width =
        fm.horizontalAdvance(box.windowTitle()) + kTitleBarButtonsInLines * fm.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
}  // namespace

void ShowMessage(const QString& text) {
    ClosingPress() = {};
    if (MessageHook()) {
        MessageHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    WidenForTitle(box);
    TBoxInput input(&box);
    // Inside a wait the box is not busy: it waits for the operator.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QGuiApplication::restoreOverrideCursor();
    ClosingPress() = input.LastPress();
}

bool IsSecondPressOfTheBox(const QKeyEvent& press) {
    const TBoxClosingPress& closing = ClosingPress();
    if (press.type() != QEvent::KeyPress || closing.key == 0 || press.key() != closing.key)
        return false;
    // Times of the keyboard's clock; none on events made by code.
    if (press.timestamp() == 0 || press.timestamp() < closing.timestamp) return false;
    return press.timestamp() - closing.timestamp <
           static_cast<quint64>(QApplication::doubleClickInterval());
}

void Sleep(int milliseconds) {
    if (SleepHook()) {
        SleepHook()(milliseconds);
        return;
    }
    BusyWait(milliseconds);
}

namespace {
bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
}  // namespace

void BusyWait(int milliseconds) {
    BusyPoll(-1, 0, milliseconds);
}

int BusyPoll(int fd, short events, int milliseconds) {
    if (fd >= 0) {
        // Ready already, or no time to wait: no event loop for that.
        const int now = link_poll(fd, events, 0);
        if (now != 0 || milliseconds <= 0) return now;
        if (!OnMainThread()) return link_poll(fd, events, milliseconds);
    } else {
        if (milliseconds <= 0) return 0;
        if (!OnMainThread()) {
            QThread::msleep(static_cast<unsigned long>(milliseconds));
            return 0;
        }
    }
    TBusyState busy;
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::unique_ptr<QSocketNotifier> readable, writable;
    if (fd >= 0 && (events & POLLIN)) {
        readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(readable.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    if (fd >= 0 && (events & POLLOUT)) {
        writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        QObject::connect(writable.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    end.start(milliseconds);
    for (;;) {
        // Input is processed, not excluded: excluded input would be delivered after the wait.
        // A loop the quitting application ends, or will not start, ends the wait as a time-out:
        // its timer would never fire again.
        if (loop.exec() != 0) {
            errno = ETIMEDOUT;
            return 0;
        }
        if (fd < 0) return 0;
        // The descriptor's own word, as a notifier may wake the loop without data to read.
        const int r = link_poll(fd, events, 0);
        if (r != 0 || !end.isActive()) return r;
    }
}

TMessageHook SetMessageHook(TMessageHook hook) {
    return std::exchange(MessageHook(), std::move(hook));
}

TSleepHook SetSleepHook(TSleepHook hook) {
    return std::exchange(SleepHook(), std::move(hook));
}

int WorkInterval(int intervalMs) {
    return IntervalHook() ? IntervalHook()(intervalMs) : intervalMs;
}

TIntervalHook SetWorkIntervalHook(TIntervalHook hook) {
    return std::exchange(IntervalHook(), std::move(hook));
}
