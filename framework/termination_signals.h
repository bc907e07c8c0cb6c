#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;

// SIGTERM and SIGHUP end the program as its Exit command does, so the settings and, with
// "LogFileSave" on, the log files are written as at any exit. A job under way stops as it does
// on these signals in kestrup-cli (the piece under way is removed, and no further job of the
// same command starts); every menu, box and dialog still open is closed as by Esc or Cancel,
// a worker's question answered as by Cancel; then the main window closes. The handler only
// records the request and writes to a pipe; the rest runs on the UI thread's event loop.
// One object per process; it restores the default handlers when it goes.
class CTerminationSignals : public QObject {
public:
    CTerminationSignals();
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    void OnSignal();
    // One step of closing what is open, until nothing is and the main window can close.
    void Unwind();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_pNotifier = nullptr;
    QTimer m_unwind;
};
