#include <QApplication>
#include <csignal>
#include <list>
#include <string>

#include "app/kestrup_app.h"

int main(int argc, char* argv[]) {
    // Past the file size limit a write then fails with EFBIG and takes the write-error path,
    // instead of the signal killing the program with a short piece left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    // What Qt leaves of the arguments, as bytes: a file name need not be valid UTF-8.
    std::list<std::string> files(argv + 1, argv + argc);
    CKestrupApp app(std::move(files));
    if (!app.InitInstance()) return 1;
    return app.Run();
}
