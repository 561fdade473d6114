// Windows: orbilux.exe is a desktop program (no console of its own), so its
// messages need a place: the console it was started from, the files or pipes
// its standard handles name, or, with none of these (a double-click), a
// temporary file from which a failure's line is shown in a message box.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The descriptor of the temporary file that keeps the messages nobody could
// see, or -1.
int kept_messages = -1;

bool usable(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void keep_messages()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"obx", 0, path) == 0)
        return;
    // D: the system deletes the file when the process ends, however it ends.
    if (!_wfreopen(path, L"w+bD", stdout))
        return;
    kept_messages = _fileno(stdout);
    // Standard error writes into the same file (a duplicate of its handle),
    // so the two keep the order they were written in.
    if (std::freopen("NUL", "wb", stderr))
        _dup2(kept_messages, _fileno(stderr));
}

// The last line of the kept messages, without its line end: read from the
// file's last few kilobytes, however many warnings came before it.
std::string last_kept_line()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    const __int64 size = kept_messages < 0 ? -1 : _lseeki64(kept_messages, 0, SEEK_END);
    if (size < 0 || _lseeki64(kept_messages, size > 4096 ? size - 4096 : 0, SEEK_SET) < 0)
        return text;
    char block[4096];
    int n;
    while ((n = _read(kept_messages, block, sizeof block)) > 0)
        text.append(block, size_t(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// The folder of the running executable, as the system names it.
std::wstring program_folder()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            std::wstring name(path.data(), n);
            const size_t slash = name.find_last_of(L"\\/");
            return slash == std::wstring::npos ? std::wstring() : name.substr(0, slash);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

void line_by_line_output()
{
    // msvcrt has no line buffering (_IOLBF buffers fully), so standard
    // output is unbuffered like standard error. Binary mode writes \n as it
    // is rather than CRLF.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void begin_program()
{
    const bool output = usable(STD_OUTPUT_HANDLE), error = usable(STD_ERROR_HANDLE);
    if (!output || !error) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (!output)
                std::freopen("CONOUT$", "w", stdout);
            if (!error)
                std::freopen("CONOUT$", "w", stderr);
        } else if (!output && !error) {
            keep_messages();
        }
    }
    line_by_line_output();
    const std::wstring folder = program_folder();
    if (!folder.empty())
        SetCurrentDirectoryW(folder.c_str());
}

void end_after_failure(int status)
{
    if (kept_messages >= 0) {
        const std::string line = last_kept_line();
        if (!line.empty()) {
            std::vector<wchar_t> text(line.size() + 1);
            const int n = MultiByteToWideChar(CP_ACP, 0, line.c_str(), int(line.size()), text.data(), int(text.size()));
            text[size_t(n > 0 ? n : 0)] = 0;
            MessageBoxW(nullptr, text.data(), L"Orbilux", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        }
    }
    std::exit(status);
}
