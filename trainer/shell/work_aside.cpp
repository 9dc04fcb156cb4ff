/*
 * A second thread runs the work while a local event loop on the calling thread keeps handling
 * events and the ticks of a timer. The end of the work, by return or by exception, posts a quit to
 * that loop, and the caller then joins the thread.
 */
#include "shell/work_aside.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <thread>

namespace lumora {

void runAsideWhileEventsRun(const std::function<void()>& work, std::chrono::milliseconds interval,
                            const std::function<void()>& tick) {
    QEventLoop loop;
    QTimer clock;
    clock.setInterval(interval);
    QObject::connect(&clock, &QTimer::timeout, &loop, [&tick] {
        if (tick) tick();
    });
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued, so that it also ends the loop when the work ends before
        // the loop has started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    clock.start();
    loop.exec();
    clock.stop();
    // The join comes before `failure` is read and before the loop the worker posts to is
    // destroyed.
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

QString elapsedText(std::chrono::seconds elapsed) {
    // A negative time counts as zero; 3723 seconds give 1, 2 and 3, shown as "1:02:03".
    const auto total = std::max<long long>(0, elapsed.count());
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long seconds = total % 60;
    const QString rest = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
    if (hours == 0) return QStringLiteral("%1:%2").arg(minutes).arg(rest);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest);
}

}  // namespace lumora
