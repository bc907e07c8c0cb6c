#include "engine/cut_file.h"

#include <cstring>
#include <utility>

#include "engine/archive.h"
#include "engine/archive_exception.h"
#include "engine/path_rules.h"
#include "platform/file_system.h"
#include "platform/prompt.h"
#include "res/resource.h"
#include "res/string_table.h"

using platform::Error;

std::uint32_t CCutFile::m_dwCutSize = 1457152;
bool CCutFile::m_bTextCutMode = false;
int CCutFile::m_nExtStart = 0;
bool CCutFile::m_bLogging = true;
std::uint64_t CCutFile::m_nPieceCount = 0;
std::string CCutFile::m_strCutWriteDir;

CCutFile::CCutFile(std::string strPathName) : m_strPathName(std::move(strPathName)) {
    if (!MapFile()) throw CCutFileException();
}

bool CCutFile::MapFile() {
    platform::File file;
    if (file.OpenForRead(m_strPathName) != Error::kNone) {
        platform::MessageBox(IDP_CANNOT_OPEN, MB_OK);
        return false;
    }
    if (file.GetId(m_sourceId) != Error::kNone || m_hFileMap.Map(file) != Error::kNone) {
        platform::MessageBox(IDP_MAPPING_FAILED, MB_OK);
        return false;
    }
    m_nFileSize = m_hFileMap.Size();
    return true;
}

bool CCutFile::Cut() {
    m_dlgProgress.m_nLower = 0;
    m_dlgProgress.m_nUpper = static_cast<std::int64_t>(m_nFileSize);
    m_dlgProgress.m_nStep = static_cast<std::int64_t>(CutSize());
    m_dlgProgress.m_strText = res::FormatString(IDS_CUTTING_TEXT, m_strPathName);
    m_dlgProgress.SetCaption(IDS_CUTTING_CAPTION);
    // Stays so when no worker can be started: no dialog, nothing written.
    m_runEnd = RunEnd::kFailed;
    m_dlgProgress.m_pThread =
        platform::WorkerThread::CreateSuspended([this] { return CutThreadProc(this); });
    m_dlgProgress.DoModal();
    return true;
}

std::string CCutFile::GetPieceName(int nNumber) const {
    const engine::OutputPath out = engine::CutOutputPath(
        engine::kNativeStyle,
        engine::ReplaceExtension(m_strPathName, engine::PieceExtension(nNumber)), m_strCutWriteDir);
    // Ignored here: a folder that cannot be made shows when the piece cannot be created.
    if (!out.folder.empty()) platform::CreateDirectory(out.folder);
    return out.path;
}

void CCutFile::SetCutWriteDir(const std::string& strDir) {
    m_strCutWriteDir = engine::NormalizeWriteDir(engine::kNativeStyle, strDir);
}

unsigned CCutFile::CutThreadProc(void* pParam) {
    return static_cast<CCutFile*>(pParam)->Run();
}

unsigned CCutFile::Run() {
    if (m_bLogging) {
        const engine::OutputPath log = engine::CutOutputPath(
            engine::kNativeStyle, engine::ReplaceExtension(m_strPathName, ".kpl"),
            m_strCutWriteDir);
        m_strLogFile = log.path;
        if (!log.folder.empty()) {
            const Error error = platform::CreateDirectory(log.folder);
            if (error != Error::kNone && error != Error::kAlreadyExists) {
                platform::MessageBox(IDP_CANNOT_MAKE_FOLDER, MB_OK);
                return EndRun(RunEnd::kFailed);
            }
        }
    }

    // The job's mapping serves as the run's view: made once, it cannot fail here.
    const std::byte* position = m_hFileMap.Data();
    std::uint64_t remaining = m_nFileSize;
    int number = m_nExtStart;
    while (remaining > 0) {
        // Looked at once per piece: a piece under way when Cancel is pressed is finished.
        if (m_dlgProgress.IsAborted()) return EndRun(RunEnd::kCancelled);
        const std::string piece = GetPieceName(number);
        const std::uint64_t length =
            PieceLength(position, remaining, static_cast<std::uint64_t>(number - m_nExtStart));
        m_hFileMap.Prefault(static_cast<std::uint64_t>(position - m_hFileMap.Data()), length);
        const RunEnd end = WritePiece(piece, position, length);
        if (end != RunEnd::kNone) return EndRun(end);
        m_dlgProgress.PostCommand(ID_PROGRESS_STEP);
        if (m_bLogging) {
            m_PieceList.emplace_back(engine::FileNamePart(engine::kNativeStyle, piece));
        }
        position += length;
        remaining -= length;
        ++number;
    }

    if (m_bLogging && !WriteLogFile()) {
        platform::MessageBox(IDP_CANNOT_WRITE_LOG, MB_OK);
        return EndRun(RunEnd::kFailed);
    }
    return EndRun(RunEnd::kCompleted);
}

CCutFile::RunEnd CCutFile::WritePiece(const std::string& strPiece, const std::byte* pData,
                                      std::uint64_t nLength) {
    for (;;) {
        platform::File file;
        bool existed = false;
        // The source itself (by any name) counts as a file that cannot be opened: emptying it
        // would destroy the data still to be cut.
        if (file.OpenAlways(strPiece, existed) != Error::kNone || IsSource(file)) {
            file.Close();
            if (platform::MessageBox(IDP_CANNOT_OPEN_WRITE, MB_RETRYCANCEL | MB_ICONEXCLAMATION) ==
                IDRETRY) {
                continue;
            }
            return RunEnd::kFailed;
        }
        if (existed &&
            platform::MessageBox(IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            return RunEnd::kRefused;
        }
        Error error = existed ? file.Truncate() : Error::kNone;
        if (error == Error::kNone) error = file.WriteAll(pData, static_cast<std::size_t>(nLength));
        if (error == Error::kNone) return RunEnd::kNone;
        file.Close();
        if (error != Error::kDiskFull) {
            // The piece stays as far as it was written.
            platform::MessageBox(IDP_WRITE_FAILED, MB_OK);
            return RunEnd::kFailed;
        }
        platform::DeleteFile(strPiece);
        if (platform::MessageBox(IDP_DISK_FULL, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY) {
            return RunEnd::kFailed;
        }
    }
}

std::uint64_t CCutFile::CutSize() const {
    if (m_nPieceCount == 0) return m_dwCutSize;
    return (m_nFileSize + m_nPieceCount - 1) / m_nPieceCount;
}

std::uint64_t CCutFile::GetPieceCount() const {
    if (m_nPieceCount != 0 && !m_bTextCutMode) return m_nPieceCount;
    const std::uint64_t cutSize = CutSize();
    return (m_nFileSize + cutSize - 1) / cutSize;
}

std::uint64_t CCutFile::PieceLength(const std::byte* pData, std::uint64_t nRemaining,
                                    std::uint64_t nWritten) const {
    if (m_nPieceCount != 0 && !m_bTextCutMode) {
        // Spread evenly: a size that does not divide by the count still gives that many.
        const std::uint64_t left = m_nPieceCount > nWritten ? m_nPieceCount - nWritten : 1;
        return (nRemaining + left - 1) / left;
    }
    const std::uint64_t cutSize = CutSize();
    if (nRemaining <= cutSize) return nRemaining;
    if (!m_bTextCutMode) return cutSize;
    // The piece runs on to just past the first line feed at or after the cut point. With none
    // before the end it takes the rest, so the pieces still make up the source exactly.
    const void* lineFeed = std::memchr(pData + cutSize, '\n', nRemaining - cutSize);
    if (lineFeed == nullptr) return nRemaining;
    return static_cast<std::uint64_t>(static_cast<const std::byte*>(lineFeed) - pData) + 1;
}

unsigned CCutFile::EndRun(RunEnd end) {
    m_PieceList.clear();
    m_runEnd = end;
    // The last act of the worker: after this post the job may be destroyed.
    m_dlgProgress.PostCommand(IDOK);
    return end == RunEnd::kCompleted ? 1 : 0;
}

bool CCutFile::IsSource(const platform::File& file) const {
    platform::File::Id id;
    return file.GetId(id) != Error::kNone || id == m_sourceId;
}

bool CCutFile::WriteLogFile() {
    platform::File file;
    bool existed = false;
    // Opened without emptying it, so that a log path naming the source is found out before
    // anything is lost.
    if (file.OpenAlways(m_strLogFile, existed) != Error::kNone || IsSource(file) ||
        file.Truncate() != Error::kNone) {
        return false;
    }
    try {
        CArchive ar(file, CArchive::store, m_strLogFile);
        ar.WriteString(engine::FileNamePart(engine::kNativeStyle, m_strPathName));
        ar.WriteCount(m_PieceList.size());
        for (const std::string& piece : m_PieceList) ar.WriteString(piece);
        ar.Close();
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}
