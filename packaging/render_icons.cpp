// Draws an SVG icon as the PNG files of the hicolor theme at build time:
// render_icons SVG ROOT CONTEXT NAME writes ROOT/<size>x<size>/CONTEXT/NAME.png for each size.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "framework/icon_png.h"

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: render_icons SVG ROOT CONTEXT NAME\n");
        return 2;
    }
    QFile source(QFile::decodeName(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "render_icons: cannot read '%s'\n", argv[1]);
        return 1;
    }
    const QByteArray svg = source.readAll();
    for (const int size : desktop::kIconSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/%3")
                                   .arg(QFile::decodeName(argv[2]))
                                   .arg(size)
                                   .arg(QFile::decodeName(argv[3]));
        const QByteArray png = desktop::IconPng(svg, size);
        QSaveFile file(folder + '/' + QFile::decodeName(argv[4]) + ".png");
        if (png.isEmpty() || !QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) ||
            file.write(png) != png.size() || !file.commit()) {
            std::fprintf(stderr, "render_icons: cannot draw '%s' at %d pixels\n", argv[1], size);
            return 1;
        }
    }
    return 0;
}
