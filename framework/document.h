#pragma once

#include "framework/cmd_target.h"

// The program's data. Commands reach it after the view and before the frame.
class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;
};
