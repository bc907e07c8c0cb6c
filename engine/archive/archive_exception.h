#pragma once

// Thrown by CArchive when the file behind it cannot give or take what is asked.
class CArchiveException {
public:
    enum Cause {
        // The file ends before a declared string or count has been read.
        endOfFile,
        readFailed,
        writeFailed,
    };

    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    virtual ~CArchiveException() = default;

    Cause m_cause;
};
