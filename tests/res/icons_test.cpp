/*
 * Renders each icon and tool bar picture at the sizes in use and counts the solid pixels, which
 * catches files that are missing, broken, blank or completely filled. The paths come from the
 * resource tables, so a new button is covered without a change here. Rendering needs a Qt GUI
 * application, which is why the file has its own main.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <string>
#include <vector>

#include "res/icon_table.h"
#include "res/icons/icon_resources.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

namespace {

std::vector<std::string> AllPictures() {
    std::vector<std::string> paths;
    for (unsigned icon : {IDR_MAINFRAME, IDI_LOGFILE, IDI_FILE}) {
        paths.emplace_back(res::IconImage(icon));
    }
    for (unsigned toolBar : {IDR_TOOLBAR_CUT, IDR_TOOLBAR_APPEND}) {
        for (res::CommandId command : res::FindToolBar(toolBar)->buttons) {
            // Separators have no picture and would add an empty path, which the test rejects.
            if (command != ID_SEPARATOR) paths.emplace_back(res::ButtonImage(command));
        }
    }
    return paths;
}

int OpaquePixels(QSvgRenderer& renderer, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without this fill leftover memory could be counted
    // as drawn pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    int opaque = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha runs from 0 to 255; faint edge pixels at 128 or below do not count.
            if (qAlpha(image.pixel(x, y)) > 128) ++opaque;
        }
    }
    return opaque;
}

TEST(Icons, EveryPictureIsAValidSvgThatDrawsSomething) {
    res::InitIcons();
    res::InitIcons();  // a second call is harmless
    for (const std::string& path : AllPictures()) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty());
        const QString name = QString::fromStdString(path);
        ASSERT_TRUE(QFile::exists(name));
        QSvgRenderer renderer(name);
        ASSERT_TRUE(renderer.isValid());
        // Tool bar buttons are 16 x 15; the icons are shown at 16 and 32.
        for (const QSize size : {QSize(16, 15), QSize(16, 16), QSize(32, 32)}) {
            const int opaque = OpaquePixels(renderer, size.width(), size.height());
            // At 16 x 15 there are 240 pixels, so more than 30 and fewer than 240 must be solid.
            EXPECT_GT(opaque, size.width() * size.height() / 8) << size.width();
            EXPECT_LT(opaque, size.width() * size.height()) << size.width();
        }
    }
    EXPECT_TRUE(res::IconImage(IDD_ABOUTBOX).empty());
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs the binary outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it. A value
    // already in the environment is kept.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
