#include <QApplication>

#include "app/kestrup_app.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    CKestrupApp app;
    if (!app.InitInstance()) return 1;
    return app.Run();
}
