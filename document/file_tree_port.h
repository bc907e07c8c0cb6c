#pragma once

#include <optional>
#include <string>

class CAppendFile;

// The Join page's tree as the document drives it: each join target a top-level item in the
// join list's order, its pieces its children. What the user chose is told by its position,
// never by its text: names of targets and pieces repeat. Implemented by the tree control.
class CFileTreePort {
public:
    // Where an item stands: its target's place among the targets, and its place among that
    // target's pieces, -1 for the target itself.
    struct ItemPosition {
        int nTarget = -1;
        int nPiece = -1;
    };

    // A target item at the end with a child per piece. Always true.
    virtual bool AddTarget(const CAppendFile& job) = 0;
    // A piece item after the selected piece, or last under the selected target; the
    // selection stays. Nothing when nothing is selected.
    virtual void InsertPiece(const std::string& strPath) = 0;
    // The selected item, or its target when it is the target's only piece.
    virtual void DeleteSelectedItem() = 0;
    // Orders the selected item's children as the join job orders its pieces.
    virtual void SortSelectedItem() = 0;
    // Empty when nothing is selected.
    virtual std::string GetSelectedText() const = 0;
    virtual std::optional<ItemPosition> GetSelectedPosition() const = 0;
    virtual bool IsTargetSelected() const = 0;
    // Starts editing the selected target's name; nothing for a piece or no selection.
    virtual void EditLabel() = 0;
    // Ends an open edit, keeping the typed name.
    virtual void EndEditLabelNow() = 0;

protected:
    ~CFileTreePort() = default;
};
