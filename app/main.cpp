#include <QApplication>
#include <csignal>
#include <string>
#include <vector>

#include "app/kestrup_app.h"

int main(int argc, char* argv[]) {
    // Past the file size limit a write then fails with EFBIG and takes the write-error path,
    // instead of the signal killing the program with a short piece left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    CKestrupApp app;
    // What Qt leaves of the arguments, as bytes: a file name need not be valid UTF-8.
    app.SetArguments(std::vector<std::string>(argv, argv + argc));
    if (!app.InitInstance()) return app.ExitInstance();
    return app.Run();
}
