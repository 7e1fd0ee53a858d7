// SPDX-License-Identifier: MIT
// tavolin2.exe and tavolin2-fullscreen.exe, the programs a Windows user
// starts: each reads the options (packaging/launcher/options.h, the Linux
// command's own), starts the intro beside it (TAVOLIN_WINDOWS_INTRO) in its
// own folder, where the intro finds res\, tells the screen shim the intro
// loads as its SDL DLL how to show it (TAVOLIN2_SCREEN, big_screen.h), waits
// for it and ends with its exit status (1 if it was ended from outside). The
// intro itself reads no options.
// tavolin2-fullscreen.exe is tavolin2.exe --fullscreen, for a double-click.
#include "big_screen.h"
#include "options.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

#ifdef TAVOLIN_LAUNCHER_FULLSCREEN
constexpr bool fullscreen_by_default = true;
#else
constexpr bool fullscreen_by_default = false;
#endif

std::wstring wide(const std::string& text)
{
    std::wstring out(text.size(), L'\0');
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    out.resize(n > 0 ? n : 0);
    return out;
}

std::string utf8(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// A program without a console says what it has to say on the standard
// handle it was given (a pipe, a file, wine's terminal), else in the console
// of the command prompt that started it, else in a message box.
void say(const std::string& utf8_text, bool error)
{
    HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    bool console = false;
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
            console = out != INVALID_HANDLE_VALUE;
        }
        if (!console) {
            MessageBoxW(nullptr, wide(utf8_text).c_str(), L"Tavolin 2",
                        error ? MB_OK | MB_ICONERROR : MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    if (console) {
        const std::wstring text = wide(utf8_text);
        DWORD written = 0;
        WriteConsoleW(out, text.c_str(), DWORD(text.size()), &written, nullptr);
        CloseHandle(out);
        return;
    }
    // A pipe or a file takes the bytes as they are, UTF-8.
    DWORD written = 0;
    WriteFile(out, utf8_text.data(), DWORD(utf8_text.size()), &written, nullptr);
}

// Lines end in CR LF on Windows.
void say_lines(const std::string& text, bool error)
{
    std::string lines;
    for (char c : text)
        lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    say(lines, error);
}

std::wstring own_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring last_error()
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text != nullptr ? text : L"unknown error";
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return message;
}

// Starts the intro and waits for it. A job object ties it to this process:
// ending the launcher (Task Manager, a party's script) ends the intro too.
// Its status is passed on, but for a 0 from an intro that did not exit by
// itself (big_screen.h): under wine, the X server gone or a signal.
int run_intro(const std::wstring& folder)
{
    const std::wstring intro = folder + L"\\" + TAVOLIN_WINDOWS_INTRO;
    std::wstring command = L"\"" + intro + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    if (!CreateProcessW(intro.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, folder.c_str(), &startup, &process)) {
        say(utf8((L"tavolin2: cannot start " + intro + L": " + last_error() + L"\r\n").c_str()),
            true);
        return 1;
    }
    if (job != nullptr)
        AssignProcessToJobObject(job, process.hProcess);
    const std::string ended_name = ended_event_prefix + std::to_string(process.dwProcessId);
    HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, ended_name.c_str());
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    if (job != nullptr)
        CloseHandle(job);
    if (ended != nullptr) {
        if (status == 0 && WaitForSingleObject(ended, 0) != WAIT_OBJECT_0) {
            say("tavolin2: the intro was ended from outside (its display lost, or killed)\r\n",
                true);
            status = 1;
        }
        CloseHandle(ended);
    }
    return int(status);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Real pixels: the desktop's size as the display has it, at any scaling.
    SetProcessDPIAware();
    int argc = 0;
    wchar_t** wide_argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; wide_argv != nullptr && i < argc; ++i)
        args.push_back(utf8(wide_argv[i]));
    LocalFree(wide_argv);
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());

    const launcher::Asked asked =
        launcher::read_options(int(argv.size()), argv.data(), fullscreen_by_default);
    switch (asked.action) {
    case launcher::Action::help:
        say_lines(launcher::usage_text(), false);
        return 0;
    case launcher::Action::version:
        say_lines(launcher::version_text(), false);
        return 0;
    case launcher::Action::refuse:
        say_lines(asked.refusal + "\n", true);
        return launcher::refused_status;
    case launcher::Action::start:
        break;
    }
    // The primary display, where the intro's window opens.
    const launcher::Screen screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const bool keep_users = GetEnvironmentVariableA(screen_variable, nullptr, 0) != 0;
    const launcher::Settled settled = launcher::settle(asked, screen, keep_users);
    if (settled.refused) {
        say_lines(settled.refusal + "\n", true);
        return launcher::refused_status;
    }
    if (!settled.screen.empty())
        SetEnvironmentVariableA(screen_variable, settled.screen.c_str());
    return run_intro(own_folder());
}
