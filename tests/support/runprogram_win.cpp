#include "runprogram.h"

#include <windows.h>

#include <thread>

namespace arvel::testing {

namespace {

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

// One argument as the C runtime's reader of a command line gives it back: quoted when it
// holds blanks or quotes, a quote and the backslashes before it escaped.
void appendArgument(std::wstring& line, const std::wstring& arg)
{
    if (!line.empty())
        line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// The test's environment block with the entries of `changes` in place of those of their
// names (which Windows compares without case).
std::wstring environmentBlock(const std::vector<std::string>& changes)
{
    std::vector<std::wstring> added;
    for (const std::string& c : changes)
        added.push_back(wide(c));
    std::wstring block;
    wchar_t* env = GetEnvironmentStringsW();
    for (const wchar_t* e = env; *e; e += wcslen(e) + 1) {
        const std::wstring var = e;
        // Entries such as "=C:=C:\\" name a drive's folder: their name starts after the first '='.
        const size_t eq = var.find(L'=', 1);
        bool changed = false;
        for (const std::wstring& a : added)
            changed = changed || (eq != std::wstring::npos && a.size() > eq && a[eq] == L'=' &&
                                  CompareStringOrdinal(a.c_str(), static_cast<int>(eq), var.c_str(),
                                                       static_cast<int>(eq), TRUE) == CSTR_EQUAL);
        if (!changed)
            block += var + L'\0';
    }
    FreeEnvironmentStringsW(env);
    for (const std::wstring& a : added)
        block += a + L'\0';
    block += L'\0';
    return block;
}

void readToEnd(HANDLE pipe, std::string* into)
{
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0)
        into->append(buf, n);
}

} // namespace

// Only the run's own pipes go to the program: a program started at the same time by
// another thread holds none of them, so each run sees its pipes end with its program.
ProgramResult runProgram(const std::vector<std::string>& argv, const ProgramOptions& options)
{
    ProgramResult r;
    if (argv.empty())
        return r;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inheritable, 0))
        return r;
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    if (!options.mergeErrors) {
        if (!CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
            CloseHandle(outRead);
            CloseHandle(outWrite);
            return r;
        }
        SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    }
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                             0, nullptr);
    HANDLE handles[3] = {nul, outWrite, errWrite};
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributeBuffer(size);
    auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    InitializeProcThreadAttributeList(attributes, 1, 0, &size);
    UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                              (options.mergeErrors ? 2 : 3) * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = nul;
    si.StartupInfo.hStdOutput = outWrite;
    si.StartupInfo.hStdError = options.mergeErrors ? outWrite : errWrite;
    si.lpAttributeList = attributes;
    std::wstring line;
    for (const std::string& a : argv)
        appendArgument(line, wide(a));
    std::wstring env = environmentBlock(options.environment);
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW,
                                        env.data(), nullptr, &si.StartupInfo, &pi);
    DeleteProcThreadAttributeList(attributes);
    CloseHandle(outWrite);
    if (errWrite)
        CloseHandle(errWrite);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (started) {
        CloseHandle(pi.hThread);
        // Both streams are read as they come, each by a thread of its own.
        std::thread errReader;
        if (errRead)
            errReader = std::thread(readToEnd, errRead, &r.err);
        std::thread outReader(readToEnd, outRead, &r.out);
        const DWORD wait = options.timeoutMs < 0 ? INFINITE : static_cast<DWORD>(options.timeoutMs);
        if (WaitForSingleObject(pi.hProcess, wait) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(pi.hProcess, &code);
            r.finished = true;
            // A program ended by an exception leaves its status (0xC0000005 and the like).
            r.status = code >= 0xC0000000u ? -1 : static_cast<int>(code);
        } else {
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, INFINITE);
        }
        CloseHandle(pi.hProcess);
        outReader.join();
        if (errReader.joinable())
            errReader.join();
    }
    CloseHandle(outRead);
    if (errRead)
        CloseHandle(errRead);
    return r;
}

} // namespace arvel::testing
