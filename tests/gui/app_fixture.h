#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/jobs/cut_settings.h"
#include "res/command_id.h"
#include "tests/support/temp_dir.h"

class CFileListCtrl;
class CFileTreeCtrl;
class CKestrupApp;
class CKestrupDoc;
class CKestrupView;
class CMainFrame;
class QAction;
class QToolBar;
class QWidget;

// The whole program on a fresh profile, its window shown and active, with a folder for the
// files a test cuts. The cut size is set small so that pieces stay small.
class AppTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kCutSize = 100;

    AppTest();
    ~AppTest() override;

    void SetUp() override;
    void TearDown() override;

    // Starts the program as main() does with files on its command line, and once more after
    // End: the profile is kept.
    void Start(std::list<std::string> files = {});
    // Ends it as the user's exit does; the window, then the document store their values.
    void End();

    CKestrupDoc& Doc() const;
    // Changes the document's cut settings and those its jobs hold, as the options sheet's OK
    // would.
    void ChangeCutSettings(const std::function<void(CutSettings&)>& change) const;
    CMainFrame& Frame() const;
    CKestrupView& View() const;
    CFileListCtrl& List() const;
    CFileTreeCtrl& Tree() const;
    QAction* Action(res::CommandId id) const;
    QToolBar* CutBar() const;
    QToolBar* AppendBar() const;
    bool Shown(const QWidget* pBar) const;
    // The first command of the menu bar's first drop-down tells the two main menus apart.
    QAction* FirstCommand() const;

    // Runs every update rule; then tells whether the command's action is enabled.
    bool Enabled(res::CommandId id) const;
    // Clicks the page's tab as the user would.
    void ClickTab(int nPage) const;
    // Gives the frame the keyboard, which offscreen no window manager does after a dialog, and
    // presses the key.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) const;
    // From the worker's question: the user presses the progress dialog's Cancel.
    static void PressCancel();

    // A file of the given size in the test folder, its bytes a pattern.
    std::string MakeFile(const std::string& name, std::size_t size) const;
    std::string Path(const std::string& name) const { return m_dir / name; }

    // Drags the paths from a file manager onto the list, or the given viewport, and drops them
    // at the given point of it.
    void Drop(const std::vector<std::string>& paths, QWidget* pViewport = nullptr,
              QPoint at = QPoint(30, 30)) const;
    // Selects exactly these rows, clicking the first and Ctrl-clicking the others.
    void SelectRows(const std::vector<int>& rows) const;
    QPoint RowCenter(int row) const;
    std::vector<std::string> RowTexts() const;
    std::vector<std::string> JobPaths() const;

    test_support::TempDir m_dir;
    std::unique_ptr<CKestrupApp> m_pApp;
};
