// SPDX-License-Identifier: MIT
// tavolin2.exe and tavolin2-fullscreen.exe, the programs a Windows user
// starts: each starts the intro beside it (TAVOLIN_WINDOWS_INTRO) in its own
// folder, where the intro finds res\, asks the screen shim the intro loads as
// its SDL DLL how to show it (TAVOLIN2_SCREEN, big_screen.h), waits for it and
// ends with its exit status. The intro itself reads no options.
//   tavolin2.exe               a window scaled by the largest whole factor
//                              that stays within 80 % of the desktop's
//                              height, as the Linux command does
//   tavolin2.exe --scale N     the window N times 320 x 240 (1: its own size)
//   tavolin2.exe --fullscreen  the whole desktop, no mode change, the picture
//                              at the largest whole multiple centred on black
//   tavolin2-fullscreen.exe    the same as --fullscreen, for a double-click
// A TAVOLIN2_SCREEN the user set wins over the default, as on Linux.
#include "big_screen.h"
#include "window_scale.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

#ifdef TAVOLIN_LAUNCHER_FULLSCREEN
constexpr bool fullscreen_by_default = true;
#else
constexpr bool fullscreen_by_default = false;
#endif

constexpr const wchar_t* usage =
    L"Usage: tavolin2.exe [--fullscreen | --scale N]\r\n"
    L"Starts the Tavolin 2 intro; Esc ends it.\r\n"
    L"\r\n"
    L"  --fullscreen  the whole screen, at the desktop's own resolution: the\r\n"
    L"                picture as large as whole multiples fit, centred on black\r\n"
    L"                (tavolin2-fullscreen.exe starts it so)\r\n"
    L"  --scale N     the window N times 320x240 (1 keeps it 320x240); without\r\n"
    L"                it, as large as fits within 80 % of the screen's height\r\n"
    L"  --help        this text\r\n";

// A program without a console says what it has to say on the standard
// handle it was given (a pipe, a file, wine's terminal), else in the console
// of the command prompt that started it, else in a message box.
void say(const std::wstring& text, bool error)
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
            MessageBoxW(nullptr, text.c_str(), L"Tavolin 2",
                        error ? MB_OK | MB_ICONERROR : MB_OK | MB_ICONINFORMATION);
            return;
        }
    }
    if (console) {
        DWORD written = 0;
        WriteConsoleW(out, text.c_str(), DWORD(text.size()), &written, nullptr);
        CloseHandle(out);
        return;
    }
    // The text is ASCII: one byte a character.
    std::string bytes(text.begin(), text.end());
    DWORD written = 0;
    WriteFile(out, bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

int refuse(const std::wstring& why)
{
    say(L"tavolin2: " + why + L" (--help lists the options)\r\n", true);
    return 2;
}

// A whole number from 1 to largest_scale, else 0.
int read_scale(const wchar_t* text)
{
    int scale = 0;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c < L'0' || *c > L'9' || (c == text && *c == L'0'))
            return 0;
        scale = scale * 10 + (*c - L'0');
        if (scale > largest_scale)
            return 0;
    }
    return scale;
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
        say(L"tavolin2: cannot start " + intro + L": " + last_error() + L"\r\n", true);
        return 1;
    }
    if (job != nullptr)
        AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    if (job != nullptr)
        CloseHandle(job);
    return int(status);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Real pixels: the desktop's height as the display has it, at any scaling.
    SetProcessDPIAware();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool fullscreen = fullscreen_by_default;
    int scale = 0;
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--fullscreen")
            fullscreen = true;
        else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            say(usage, false);
            return 0;
        } else if (arg == L"--scale" || arg.rfind(L"--scale=", 0) == 0) {
            const wchar_t* value =
                arg == L"--scale" ? (i + 1 < argc ? argv[++i] : L"") : argv[i] + 8;
            scale = read_scale(value);
            if (scale == 0)
                return refuse(L"--scale takes a whole number from 1 to "
                              + std::to_wstring(largest_scale) + L", not '" + value + L"'");
        } else
            return refuse(L"unknown option '" + arg + L"'");
    }
    if (fullscreen && scale != 0)
        return refuse(L"--fullscreen and --scale exclude each other");

    std::string screen;
    if (fullscreen)
        screen = screen_fullscreen;
    else if (scale != 0)
        screen = std::to_string(scale);
    else if (GetEnvironmentVariableA(screen_variable, nullptr, 0) == 0)
        screen = std::to_string(window_scale(GetSystemMetrics(SM_CYSCREEN)));
    if (!screen.empty())
        SetEnvironmentVariableA(screen_variable, screen.c_str());
    LocalFree(argv);
    return run_intro(own_folder());
}
