#include "tests/support/child_process.h"

// The kernel32 form of the process memory query, without psapi.dll.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif
#include <windows.h>

#include <psapi.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {

namespace {

// Names the RunInChild call that a new start of the test program is to run
// as the child, and the pipe handles it inherits:
// "<suite>.<test>|<call index>|<output handle>|<error handle>".
constexpr wchar_t kChildCallVariable[] = L"ONDREL_TEST_CHILD_CALL";

std::wstring Widen(const std::string& text) {
    if (text.empty())
        return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quote(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    for (size_t i = 0;; ++i) {
        size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out += arg[i];
    }
    out += L'"';
    return out;
}

std::string WithoutCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

struct Pipe {
    HANDLE read = nullptr, write = nullptr;
    ~Pipe() {
        Close(read);
        Close(write);
    }
    static void Close(HANDLE& h) {
        if (h != nullptr)
            CloseHandle(h);
        h = nullptr;
    }
    // The write end is inherited by the child, the read end stays here.
    bool Create() {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        return CreatePipe(&read, &write, &inherit, 0) && SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    }
};

void Drain(HANDLE pipe, std::string* sink) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buffer, sizeof(buffer), &n, nullptr) && n > 0)
        sink->append(buffer, n);
}

// Starts the program with standard output and error on new pipes and waits
// for it, collecting both. With `passHandles`, the child's standard output and
// error are the null device and the pipes' handle values are appended to the
// child-call variable instead, for RunInChild's child to take up.
ChildResult Run(const std::wstring& program, const std::wstring& commandLine, const std::wstring* childCall) {
    ChildResult result;
    Pipe out, err;
    if (!out.Create() || !err.Create())
        return result;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE)
        return result;

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = childCall ? nul : out.write;
    startup.hStdError = childCall ? nul : err.write;

    // The variable is set only while the child is created, which inherits it.
    wchar_t previous[1024];
    DWORD previousLength = GetEnvironmentVariableW(kChildCallVariable, previous, 1024);
    if (childCall != nullptr) {
        std::wstring value = *childCall + L"|" + std::to_wstring(reinterpret_cast<uintptr_t>(out.write)) +
                             L"|" + std::to_wstring(reinterpret_cast<uintptr_t>(err.write));
        SetEnvironmentVariableW(kChildCallVariable, value.c_str());
    } else {
        SetEnvironmentVariableW(kChildCallVariable, nullptr);
    }
    std::wstring line = commandLine;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    SetEnvironmentVariableW(kChildCallVariable,
                            previousLength > 0 && previousLength < 1024 ? previous : nullptr);
    CloseHandle(nul);
    // Our copies of the write ends go, so that the reads end with the child.
    Pipe::Close(out.write);
    Pipe::Close(err.write);
    if (!started)
        return result;

    std::thread errReader(Drain, err.read, &result.err);
    Drain(out.read, &result.out);
    errReader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    // A child that dies of an exception ends with its NTSTATUS code (0xC...).
    if (GetExitCodeProcess(process.hProcess, &code) && code < 0xC0000000u)
        result.exitStatus = static_cast<int>(code);
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
        auto ticks = [](const FILETIME& t) {
            return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                       t.dwLowDateTime);
        };
        result.cpuSeconds = (ticks(kernel) + ticks(user)) * 1e-7; // 100 ns ticks
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    if (K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof(memory)))
        result.peakResidentBytes = memory.PeakWorkingSetSize;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.out = WithoutCarriageReturns(result.out);
    result.err = WithoutCarriageReturns(result.err);
    return result;
}

std::wstring ThisProgram() {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path;
}

// Makes the inherited pipe handle the C runtime's descriptor `fd` and the
// process's standard handle `which`.
void TakeUp(const std::wstring& handleText, int fd, DWORD which) {
    HANDLE handle =
        reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(handleText.c_str(), nullptr, 10)));
    int temporary = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY);
    if (temporary < 0)
        _exit(126);
    _dup2(temporary, fd);
    _close(temporary);
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

ChildResult RunInChild(const std::function<int()>& body) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return ChildResult();
    const std::string testName = std::string(test->test_suite_name()) + "." + test->name();

    static const ::testing::TestInfo* lastTest = nullptr;
    static int callCount = 0;
    if (test != lastTest) {
        lastTest = test;
        callCount = 0;
    }
    const std::wstring call = Widen(testName) + L"|" + std::to_wstring(callCount++);

    wchar_t wanted[1024];
    DWORD wantedLength = GetEnvironmentVariableW(kChildCallVariable, wanted, 1024);
    if (wantedLength > 0 && wantedLength < 1024) {
        std::vector<std::wstring> parts = Split(wanted, L'|');
        if (parts.size() == 4 && parts[0] + L"|" + parts[1] == call) {
            // This process is the child: from here on, its output is the parent's pipes.
            std::fflush(stdout);
            std::fflush(stderr);
            TakeUp(parts[2], 1, STD_OUTPUT_HANDLE);
            TakeUp(parts[3], 2, STD_ERROR_HANDLE);
            _exit(body());
        }
    }

    std::fflush(stdout);
    std::fflush(stderr);
    const std::wstring program = ThisProgram();
    const std::wstring commandLine =
        Quote(program) + L" " + Quote(L"--gtest_filter=" + Widen(testName)) + L" --gtest_color=no";
    return Run(program, commandLine, &call);
}

ChildResult RunProgram(const std::vector<std::string>& argv) {
    if (argv.empty())
        return ChildResult();
    std::wstring commandLine;
    for (const std::string& arg : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + Quote(Widen(arg));
    return Run(Widen(argv[0]), commandLine, nullptr);
}

} // namespace testsupport
