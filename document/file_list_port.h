#pragma once

#include <list>
#include <string>

// The Cut page's list as the document drives it: one row per job of the cut list, in the
// list's order. Implemented by the list control.
class CFileListPort {
public:
    // False when the file cannot be opened for reading or is no regular file; no row then.
    virtual bool AddFile(const std::string& strPath) = 0;
    // Deletes the first row whose text is exactly strPath; false when no row has it.
    virtual bool RemoveFile(const std::string& strPath) = 0;
    // The texts of the selected rows, valid until the next call.
    virtual std::list<std::string>* GetSelectedFiles() = 0;

protected:
    ~CFileListPort() = default;
};
