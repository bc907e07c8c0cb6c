#pragma once

#include <string>
#include <vector>

// What the user did to the Cut page's list or the Join page's tree (a drop, a drag, a name
// typed), as the controls report it to the document, which implements this.
class CListActions {
public:
    virtual void AddCutFile(const std::string& strPath) = 0;
    // False when the file is no readable log file: the rest of the same drop is not opened.
    virtual bool OpenLogFile(const std::string& strPath) = 0;
    // Numbered pieces (movie.003) dropped where no item is: each becomes a target of its
    // whole numbered set, once per set.
    virtual void OpenPieceSets(const std::vector<std::string>& paths) = 0;
    virtual void InsertPiece(const std::string& strPath) = 0;
    virtual void RemoveAppendItem() = 0;
    virtual void RenameAppendTarget(const std::string& strNewName, int nTarget) = 0;

protected:
    ~CListActions() = default;
};
