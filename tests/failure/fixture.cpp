// Test fixtures for the failure and long-run tests: pictures, res/ folders,
// child processes and private X servers.
#include "failure/fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

// The masks SDL_LoadBMP_RW gives a 24-bit BMP on a little-endian machine.
static SDL_Surface* make_rgb24(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
}

static void set_rgb24(SDL_Surface* s, int x, int y, std::array<std::uint8_t, 3> rgb)
{
    auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 3;
    p[0] = rgb[2];
    p[1] = rgb[1];
    p[2] = rgb[0];
}

std::array<std::uint8_t, 3> background_colour(int x, int y)
{
    return {std::uint8_t(x * 255 / 319), std::uint8_t(y * 255 / 239),
            std::uint8_t((x + y) * 3)};
}

std::array<std::uint8_t, 3> slide_colour(int index)
{
    return {std::uint8_t(16 * index + 8), std::uint8_t(255 - 16 * index),
            std::uint8_t(index % 2 ? 240 : 40)};
}

SDL_Surface* make_background()
{
    SDL_Surface* s = make_rgb24(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            set_rgb24(s, x, y, background_colour(x, y));
    return s;
}

SDL_Surface* make_slide(int index)
{
    constexpr int w = 120, h = 90;
    SDL_Surface* s = make_rgb24(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
            set_rgb24(s, x, y, frame ? std::array<std::uint8_t, 3>{255, 255, 255}
                                     : slide_colour(index));
        }
    return s;
}

void attach_fixture_pictures(IntroState& s)
{
    s.background_image = make_background();
    for (int i = 0; i < slide_count; ++i)
        s.slide_images[i] = make_slide(i);
}

void free_fixture_pictures(IntroState& s)
{
    for (SDL_Surface*& slide : s.slide_images) {
        SDL_FreeSurface(slide);
        slide = nullptr;
    }
    SDL_FreeSurface(s.background_image);
    s.background_image = nullptr;
}

//-----------------------------------------------------------------------------
// res/ folder
//-----------------------------------------------------------------------------

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") +
                          "/tavolin-failure-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path = buf.data();
}

TempDir::~TempDir()
{
    // An unreadable fixture file or folder must not stop the clean-up.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

std::vector<std::uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {

struct ByteWriter {
    std::vector<std::uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(std::uint8_t(v)); }
    void u16(unsigned v) { u8(v & 0xff); u8(v >> 8); }
    void u32(unsigned v) { u16(v & 0xffff); u16(v >> 16); }
    void text(const char* s, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            u8(i < std::strlen(s) ? s[i] : 0);
    }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// One pattern of 64 rows, one note, one instrument with a looping square wave.
std::vector<std::uint8_t> small_module()
{
    ByteWriter w;
    w.text("Extended Module: ", 17);
    w.text("fixture", 20);
    w.u8(0x1a);
    w.text("tavolin tests", 20);
    w.u16(0x0104);
    w.u32(276);      // header size, counted from here
    w.u16(1);        // song length
    w.u16(0);        // restart position
    w.u16(2);        // channels
    w.u16(1);        // patterns
    w.u16(1);        // instruments
    w.u16(1);        // linear frequency table
    w.u16(6);        // tempo
    w.u16(125);      // bpm
    w.zeros(256);    // order table: pattern 0

    ByteWriter cells;
    cells.u8(0x83);  // note and instrument follow
    cells.u8(49);    // C-4
    cells.u8(1);
    for (int i = 1; i < 64 * 2; ++i)
        cells.u8(0x80);
    w.u32(9);
    w.u8(0);
    w.u16(64);
    w.u16(unsigned(cells.bytes.size()));
    w.bytes.insert(w.bytes.end(), cells.bytes.begin(), cells.bytes.end());

    w.u32(263);      // instrument header size
    w.text("square", 22);
    w.u8(0);
    w.u16(1);        // samples
    w.u32(40);       // sample header size
    w.zeros(96);     // every note plays sample 0
    w.zeros(48 + 48);
    w.zeros(8);      // no envelope points, sustains or loops
    w.u8(0);
    w.u8(0);
    w.zeros(4);      // no vibrato
    w.u16(0);        // fadeout
    w.zeros(22);

    constexpr unsigned length = 32;
    w.u32(length);
    w.u32(0);
    w.u32(length);   // the whole sample loops
    w.u8(48);        // volume
    w.u8(0);
    w.u8(1);         // forward loop, 8-bit
    w.u8(128);
    w.u8(0);
    w.u8(0);
    w.text("square", 22);
    // 8-bit samples are stored as deltas.
    int previous = 0;
    for (unsigned i = 0; i < length; ++i) {
        const int value = i < length / 2 ? 64 : -64;
        w.u8(unsigned(value - previous) & 0xff);
        previous = value;
    }
    return w.bytes;
}

} // namespace

std::vector<std::uint8_t> fixture_module()
{
    const std::string generated = std::string(TAVOLIN_RES_DIR) + "/zozom.xm";
    if (fs::is_regular_file(generated)) {
        std::vector<std::uint8_t> bytes = read_bytes(generated);
        if (!bytes.empty())
            return bytes;
    }
    return small_module();
}

void write_fixture_res(const std::string& root)
{
    const std::string res = root + "/res";
    fs::create_directories(res);
    SDL_Surface* background = make_background();
    SDL_SaveBMP(background, (res + "/back.dat").c_str());
    SDL_FreeSurface(background);
    for (int i = 0; i < slide_count; ++i) {
        SDL_Surface* slide = make_slide(i);
        SDL_SaveBMP(slide, (res + "/sl" + std::to_string(i) + ".dat").c_str());
        SDL_FreeSurface(slide);
    }
    write_bytes(res + "/zozom.xm", fixture_module());
}

//-----------------------------------------------------------------------------
// Child processes
//-----------------------------------------------------------------------------

Child spawn(const std::vector<std::string>& argv, const std::string& cwd,
            const std::vector<std::string>& env)
{
    std::vector<std::string> overrides = env;
    // In the sanitizer build the program's leaks at exit are SDL2's, Mesa's,
    // Xlib's and the mixer's, reported with stacks cut short at the first
    // library without frame pointers; the valgrind test checks the program's
    // own leaks with whole stacks. Memory errors and undefined behaviour are
    // still reported.
    if (argv[0] == intro_binary())
        overrides.push_back("ASAN_OPTIONS=detect_leaks=0");

    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool overridden = false;
        for (const std::string& o : overrides)
            overridden |= o.compare(0, name.size() + 1, name + "=") == 0;
        if (!overridden)
            envs.push_back(entry);
    }
    envs.insert(envs.end(), overrides.begin(), overrides.end());

    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envs)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int err_pipe[2];
    if (pipe2(err_pipe, O_CLOEXEC) != 0)
        std::abort();

    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        // A test run from a terminal or ctest may have the signals ignored or
        // blocked; the program must see them as a desktop would send them.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        setpgid(0, 0);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(err_pipe[1], 2);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(err_pipe[1]);
    child.stderr_fd = err_pipe[0];
    fcntl(child.stderr_fd, F_SETFL, O_NONBLOCK);
    return child;
}

void drain_stderr(Child& child)
{
    if (child.stderr_fd < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(child.stderr_fd, buf, sizeof buf);
        if (n > 0) {
            child.stderr_text.append(buf, std::size_t(n));
            continue;
        }
        if (n == 0) {
            close(child.stderr_fd);
            child.stderr_fd = -1;
        }
        return;
    }
}

std::optional<int> wait_exit(Child& child, std::chrono::milliseconds timeout)
{
    if (child.pid <= 0)
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        drain_stderr(child);
        int status = 0;
        const pid_t r = waitpid(child.pid, &status, WNOHANG);
        if (r == child.pid) {
            child.pid = -1;
            // The pipe may still hold the last lines.
            fcntl(child.stderr_fd, F_SETFL, 0);
            drain_stderr(child);
            return status;
        }
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        usleep(5000);
    }
}

void kill_child(Child& child)
{
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
        child.pid = -1;
    }
    if (child.stderr_fd >= 0) {
        close(child.stderr_fd);
        child.stderr_fd = -1;
    }
}

bool handles_stop_signals(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            const unsigned long long wanted = (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1));
            return (caught & wanted) == wanted;
        }
    }
    return false;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string describe_status(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

std::string missing_programs(std::initializer_list<const char*> names)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::vector<std::string> folders;
    for (std::string dir; std::getline(dirs, dir, ':');)
        folders.push_back(dir.empty() ? "." : dir);
    for (const char* name : names) {
        bool found = false;
        for (const std::string& dir : folders)
            found = found || access((dir + "/" + name).c_str(), X_OK) == 0;
        if (!found)
            return std::string("no ") + name + " here (scripts/packages-test.txt)";
    }
    return {};
}

std::string intro_binary()
{
    return TAVOLIN_BINARY;
}

std::string sdl_name(Sdl sdl)
{
    return sdl == Sdl::classic ? "classic" : "compat";
}

void PrintTo(Sdl sdl, std::ostream* out)
{
    *out << sdl_name(sdl);
}

SdlLibrary find_sdl(Sdl sdl)
{
    const std::string command = std::string(TAVOLIN_SOURCE_DIR) + "/scripts/sdl12-compat.sh " +
                                sdl_name(sdl) + " 2>&1";
    SdlLibrary lib;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        lib.why_not = "cannot run " + command;
        return lib;
    }
    std::string said;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;)
        said.append(buf, n);
    const int status = pclose(out);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r'))
        said.pop_back();
    if (status != 0) {
        lib.why_not = said;
        return lib;
    }
    lib.here = true;
    // Classic SDL is the system's own library: nothing to add.
    if (sdl == Sdl::compat)
        lib.env.push_back("LD_LIBRARY_PATH=" + said);
    return lib;
}

//-----------------------------------------------------------------------------
// Xvfb
//-----------------------------------------------------------------------------

// The lock file names the server's pid: two tests racing for one display
// number cannot both believe they own it.
static int lock_owner(int number)
{
    std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
    int pid = -1;
    lock >> pid;
    return pid;
}

// Whether pid listens on display number's abstract socket, the one clients
// try first. A server in another /tmp (a container, a chroot) can hold it
// while the lock and socket files here say the number is free.
static bool holds_abstract_socket(int number, int pid)
{
    std::ifstream sockets("/proc/net/unix");
    const std::string name = "@/tmp/.X11-unix/X" + std::to_string(number);
    std::string line;
    while (std::getline(sockets, line)) {
        std::istringstream fields(line);
        std::string num, refs, protocol, flags, type, state, inode, path;
        fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path;
        if (path != name || flags != "00010000")
            continue;
        const std::string want = "socket:[" + inode + "]";
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec).string() == want)
                return true;
    }
    return false;
}

// With many tests at once every number may be taken for a while; the search
// goes round again until one is free.
bool XServer::start(int first_number)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int n = first_number; std::chrono::steady_clock::now() < give_up;
         n = n + 1 < first_number + 9 ? n + 1 : first_number) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            usleep(20000);
            continue;
        }
        const std::string display = ":" + std::to_string(n);
        const int child = fork();
        if (child == 0) {
            setpgid(0, 0);
            const int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            execlp("Xvfb", "Xvfb", display.c_str(), "-noreset", "-nolisten", "tcp",
                   "-screen", "0", "640x480x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool exited = false;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(child, nullptr, WNOHANG) == child) {
                exited = true;
                break;
            }
            if (lock_owner(n) == child && fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
                holds_abstract_socket(n, child)) {
                pid = child;
                number = n;
                return true;
            }
            usleep(10000);
        }
        if (!exited) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    return false;
}

void XServer::stop()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            usleep(10000);
        }
        pid = -1;
    }
}
