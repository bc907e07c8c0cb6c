#pragma once

#include <QToolBar>

class CCommandActions;

// A tool bar of the resource tables, its buttons the window's shared actions.
class CToolBar : public QToolBar {
public:
    explicit CToolBar(QWidget* parent = nullptr);

    // False when no table has id.
    bool LoadToolBar(unsigned id, const CCommandActions& actions);
};
