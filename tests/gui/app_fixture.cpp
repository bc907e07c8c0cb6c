/*
 * Drives the whole program from inside a test process: it starts and ends the application object
 * and acts on its widgets with synthetic mouse, key and drag events. Start fills m_pApp, and the
 * accessors walk from it to the document, frame, view and lists, so they hold only between Start
 * and End. The input helpers send events to those widgets, while RowTexts and JobPaths read back
 * the list and the document separately, so a test can check that both agree.
 */
#include "tests/gui/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QToolBar>
#include <QUrl>
#include <QtTest/QTest>

#include "app/kestrup_app.h"
#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "controls/file_list_ctrl.h"
#include "controls/file_tree_ctrl.h"
#include "document/kestrup_doc.h"
#include "engine/jobs/cut_file.h"
#include "framework/modal_dialog_window.h"
#include "platform/modal_host.h"
#include "platform/prompt.h"
#include "tests/support/file_util.h"

AppTest::AppTest() = default;

AppTest::~AppTest() = default;

void AppTest::SetUp() {
    // Start does not clear the profile, so a test that calls End and then Start meets the values
    // its first run stored.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orlenby", "Kestrup").clear();
    Start();
}

void AppTest::TearDown() {
    // A test may have called End itself; m_pApp is then null and ExitInstance must not run twice.
    // The prompt handler and modal host are global, so they are reset even then.
    if (m_pApp) End();
    platform::SetPromptHandler({});
    platform::SetModalHost(nullptr);
}

void AppTest::Start(std::list<std::string> files) {
    m_pApp = std::make_unique<CKestrupApp>();
    // The first entry stands where argv[0] would, ahead of the files.
    std::vector<std::string> arguments{"kestrup"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    m_pApp->SetArguments(std::move(arguments));
    ASSERT_TRUE(m_pApp->InitInstance());
    // The document exists only once InitInstance has run, so the small cut size cannot be set
    // earlier.
    ChangeCutSettings([](CutSettings& settings) { settings.cutSize = kCutSize; });
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
}

void AppTest::End() {
    m_pApp->ExitInstance();
    m_pApp.reset();
}

CKestrupDoc& AppTest::Doc() const {
    return *m_pApp->GetDocument();
}

void AppTest::ChangeCutSettings(const std::function<void(CutSettings&)>& change) const {
    change(Doc().m_cutSettings);
    // Each job holds settings of its own, so changing only the document's would leave jobs already
    // in the list as they were.
    for (const auto& pJob : Doc().m_CutList) change(pJob->m_settings);
}

CMainFrame& AppTest::Frame() const {
    return *m_pApp->GetMainFrame();
}

CKestrupView& AppTest::View() const {
    return *dynamic_cast<CKestrupView*>(Doc().GetWindow());
}

CFileListCtrl& AppTest::List() const {
    return View().m_wndSheet.m_pageCut.m_ctrlFileList;
}

CFileTreeCtrl& AppTest::Tree() const {
    return View().m_wndSheet.m_pageAppend.m_ctrlFileTree;
}

QAction* AppTest::Action(res::CommandId id) const {
    return Frame().GetCommandActions().Find(id);
}

QToolBar* AppTest::CutBar() const {
    return Frame().findChild<QToolBar*>("IDR_TOOLBAR_CUT");
}

QToolBar* AppTest::AppendBar() const {
    return Frame().findChild<QToolBar*>("IDR_TOOLBAR_APPEND");
}

bool AppTest::Shown(const QWidget* pBar) const {
    // Asks whether the bar itself is hidden within the frame, whatever the frame's own visibility.
    return pBar->isVisibleTo(&Frame());
}

QAction* AppTest::FirstCommand() const {
    return Frame().menuBar()->actions().value(0)->menu()->actions().value(0);
}

bool AppTest::Enabled(res::CommandId id) const {
    Frame().UpdateCommandUI();
    return Action(id)->isEnabled();
}

void AppTest::ClickTab(int nPage) const {
    QTabBar* pTabs = View().m_wndSheet.tabBar();
    QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(nPage).center());
}

void AppTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::keyClick(&Frame(), key, modifiers);
}

void AppTest::PressCancel() {
    // The lambda runs on the GUI thread while the calling worker waits for the click to be
    // handled. Called from the GUI thread itself, this would deadlock.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            QWidget* pProgress = QApplication::activeModalWidget();
            ASSERT_NE(qobject_cast<CModalDialogWindow*>(pProgress), nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(pProgress));
            QTest::mouseClick(pProgress->findChild<QPushButton*>("IDCANCEL"), Qt::LeftButton);
        },
        Qt::BlockingQueuedConnection);
}

std::string AppTest::MakeFile(const std::string& name, std::size_t size) const {
    test_support::WriteFile(Path(name), test_support::Pattern(size, static_cast<unsigned>(size)));
    return Path(name);
}

void AppTest::Drop(const std::vector<std::string>& paths, QWidget* pViewport, QPoint at) const {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    mime.setUrls(urls);
    if (!pViewport) pViewport = List().viewport();
    // A widget gets a drop only after accepting the drag, so the events go in the order enter,
    // move, drop. sendEvent returns after handling, so the local mime data outlives its use.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pViewport, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pViewport, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(pViewport, &drop);
    ASSERT_TRUE(drop.isAccepted());
}

void AppTest::SelectRows(const std::vector<int>& rows) const {
    // For {2, 0} the plain click on row 2 replaces the old selection and the Ctrl-click adds row
    // 0. Ctrl toggles, so a repeated row would be deselected; an empty list leaves the selection
    // alone.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QTest::mouseClick(List().viewport(), Qt::LeftButton,
                          i == 0 ? Qt::NoModifier : Qt::ControlModifier, RowCenter(rows[i]));
    }
}

QPoint AppTest::RowCenter(int row) const {
    // The point is in viewport coordinates, so clicks must go to the viewport, not the list.
    return List().visualItemRect(List().topLevelItem(row)).center();
}

std::vector<std::string> AppTest::RowTexts() const {
    std::vector<std::string> texts;
    for (int row = 0; row < List().topLevelItemCount(); ++row) {
        texts.push_back(List().topLevelItem(row)->text(0).toStdString());
    }
    return texts;
}

std::vector<std::string> AppTest::JobPaths() const {
    std::vector<std::string> paths;
    for (const auto& pJob : Doc().m_CutList) paths.push_back(pJob->GetPathName());
    return paths;
}
