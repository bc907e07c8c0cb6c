#include <QApplication>
#include <csignal>

#include "app/kestrup_app.h"

int main(int argc, char* argv[]) {
    // Past the file size limit a write then fails with EFBIG and takes the write-error path,
    // instead of the signal killing the program with a short piece left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    CKestrupApp app;
    if (!app.InitInstance()) return 1;
    return app.Run();
}
