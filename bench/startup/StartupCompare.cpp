// SPDX-License-Identifier: GPL-3.0-or-later
// Compares the program's start with the plainest Qt Widgets programs', side by
// side in one run so that the ratios hold on a busy machine: the programs take
// turns (forwards, then backwards), each is started N times, and the medians
// of "process start to first paint", "process start to exit", CPU time and
// peak resident memory are compared.
//
// The yardsticks are one empty window (the bare window) and the same window
// with one label (what showing any text costs: the font system's start, which
// the bare window never pays). The goals:
//   - the whole process, start to exit after the first paint, at most 1.25 x
//     the bare window's;
//   - start to first paint at most 1.25 x the one-label window's;
//   - peak resident memory at most the bare window's + 10 MiB.
// They must hold with a session bus, as on a desktop, and without one, where
// libdbus may start one through the X display as it does for any Qt program:
// by default every program is measured both ways.
//
//   startup_compare [--runs N] [--check] [--bus none|own|both]
//                   [--zorvel PATH] [--minimal PATH] [--wrapper PROGRAM]
//
// The two programs sit next to this one unless given. Without a display (no
// DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) they run on Qt's offscreen
// platform; under xvfb-run they start against a real X server. --bus own
// starts a session bus of its own for the run (dbus-daemon). --wrapper starts
// every program through another, e.g. wine for the Windows builds; the
// programs' own clocks are then not this one's, so only whole-process figures
// are compared. --check makes a missed goal the exit status (1); it needs at
// least 30 runs. On an X display the pointer is first moved to the screen's
// bottom-right corner (parkPointer).
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

extern char **environ;

namespace {

constexpr double MaxExitRatio = 1.25;
constexpr double MaxFirstPaintRatio = 1.25;
constexpr double MaxExtraMiB = 10.0;
constexpr int RunsForCheck = 30;

long long nowNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Moves the X pointer to the screen's bottom-right corner, outside the three
// programs' windows, and says where; nothing where no X display answers. Xvfb
// starts the pointer at the middle of the screen, which falls on the main
// window's print button: every run of the program then also drew a second
// frame, that button's hover look, before it ended (about a millisecond
// here), a reply to the pointer that neither yardstick has anything to give.
// Once parked, the pointer is over none of the windows, and all three start
// alike. On a desktop's own display this moves the user's pointer too.
std::optional<std::pair<int, int>> parkPointer()
{
    if (!std::getenv("DISPLAY"))
        return std::nullopt;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    std::optional<std::pair<int, int>> place;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (screen) {
            const int x = screen->width_in_pixels - 1;
            const int y = screen->height_in_pixels - 1;
            xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0,
                             static_cast<int16_t>(x), static_cast<int16_t>(y));
            // A round trip, so that the pointer has moved before the first
            // program starts.
            std::free(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            place = {x, y};
        }
    }
    xcb_disconnect(connection);
    return place;
}

struct Sample {
    double firstPaintMs = 0;
    double exitMs = 0;
    // User and system time: steadier than wall time on a busy machine.
    double cpuMs = 0;
    double peakRssMiB = 0;
};

struct Program {
    const char *label;
    std::vector<std::string> command;
    std::vector<Sample> samples;
};

// Starts the program, reads its "painted <ns>" line and waits for it. The
// resident peak is the child's own (wait4), not the maximum over all children.
// Under a wrapper the painted time is the program's own clock and not used.
std::optional<Sample> runOnce(const Program &program, bool ownClock)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    // What the program says on its error stream is shown only when it fails:
    // Qt's notes about the environment would bury the table.
    FILE *errors = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (errors)
        posix_spawn_file_actions_adddup2(&actions, fileno(errors), STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    std::vector<char *> argv;
    for (const std::string &arg : program.command)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    const long long start = nowNs();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        if (errors)
            std::fclose(errors);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
        return std::nullopt;
    }

    std::string output;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);

    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    const long long end = nowNs();

    const auto at = output.find("painted ");
    const bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos;
    if (failed) {
        std::fprintf(stderr, "%s did not end after its first paint (status %d, output \"%s\")\n",
                     program.command.back().c_str(), status, output.c_str());
        if (errors) {
            std::rewind(errors);
            while (std::fgets(buffer, sizeof buffer, errors))
                std::fputs(buffer, stderr);
        }
    }
    if (errors)
        std::fclose(errors);
    if (failed)
        return std::nullopt;
    Sample sample;
    if (ownClock)
        sample.firstPaintMs = double(std::atoll(output.c_str() + at + 8) - start) / 1e6;
    sample.exitMs = double(end - start) / 1e6;
    sample.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    sample.peakRssMiB = double(usage.ru_maxrss) / 1024.0; // KiB on Linux
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template<typename Field> double medianOf(const Program &program, Field field)
{
    std::vector<double> values;
    for (const Sample &sample : program.samples)
        values.push_back(sample.*field);
    return median(values);
}

std::string beside(const char *name)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : self.parent_path()) / name;
}

// A session bus for the run, as a desktop session has: dbus-daemon's own,
// ended with the run.
class SessionBus
{
public:
    bool start()
    {
        FILE *daemon = popen("dbus-daemon --session --fork --nopidfile --print-address=1 "
                             "--print-pid=1 2>/dev/null",
                             "r");
        if (!daemon)
            return false;
        char address[512] = {};
        char pid[32] = {};
        const bool read
            = std::fgets(address, sizeof address, daemon) && std::fgets(pid, sizeof pid, daemon);
        pclose(daemon);
        if (!read || !*address)
            return false;
        address[std::strcspn(address, "\n")] = 0;
        m_pid = std::atoi(pid);
        return m_pid > 0 && setenv("DBUS_SESSION_BUS_ADDRESS", address, 1) == 0;
    }
    ~SessionBus()
    {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
    }

private:
    pid_t m_pid = 0;
};

struct Verdict {
    bool measured = false;
    bool met = true;
};

// One round of all three programs in one bus setting; prints its table and
// says whether the goals were met.
Verdict compare(const char *busName, const std::vector<std::string> &wrapper,
                const std::string &zorvelPath, const std::string &minimalPath, int runs)
{
    std::optional<SessionBus> bus;
    if (std::strcmp(busName, "own") == 0) {
        bus.emplace();
        if (!bus->start()) {
            std::fprintf(stderr, "cannot start a session bus (dbus-daemon)\n");
            return {};
        }
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    const bool ownClock = wrapper.empty();

    // One settings folder for every run: the first run seeds it, the rest
    // start as every later start of the program does.
    std::string rootTemplate = (std::filesystem::temp_directory_path() / "zorvel-start-XXXXXX");
    if (!mkdtemp(rootTemplate.data())) {
        std::perror("mkdtemp");
        return {};
    }
    const std::filesystem::path root = rootTemplate;
    const auto command = [&wrapper](std::vector<std::string> words) {
        words.insert(words.begin(), wrapper.begin(), wrapper.end());
        return words;
    };
    Program bare {"bare window", command({minimalPath}), {}};
    Program oneLabel {"one-label window", command({minimalPath, "--label"}), {}};
    Program zorvel {"Zorvel", command({zorvelPath, root.string()}), {}};

    bool ok = true;
    const std::array<Program *, 3> programs {&bare, &oneLabel, &zorvel};
    // One run each first, not counted: the first reads everything from disk.
    for (Program *program : programs)
        ok = ok && runOnce(*program, ownClock);
    for (int round = 0; round < runs && ok; ++round) {
        // Forwards and backwards in turn, so that no program always follows
        // the same one.
        for (std::size_t k = 0; k < programs.size() && ok; ++k) {
            Program *program = programs[round % 2 ? programs.size() - 1 - k : k];
            const auto sample = runOnce(*program, ownClock);
            ok = sample.has_value();
            if (ok)
                program->samples.push_back(*sample);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (!ok)
        return {};

    std::printf("\nsession bus: %s; %d runs each, alternating; medians:\n",
                bus ? "one of the run's own" : "none in the environment", runs);
    std::printf("%-18s %16s %10s %10s %15s\n", "", "first paint, ms", "exit, ms", "CPU, ms",
                "peak RSS, MiB");
    for (const Program *program : programs) {
        char paint[32] = "-";
        if (ownClock)
            std::snprintf(paint, sizeof paint, "%.1f", medianOf(*program, &Sample::firstPaintMs));
        std::printf("%-18s %16s %10.1f %10.1f %15.1f\n", program->label, paint,
                    medianOf(*program, &Sample::exitMs), medianOf(*program, &Sample::cpuMs),
                    medianOf(*program, &Sample::peakRssMiB));
    }

    const auto ratio = [](const Program &a, const Program &b, double Sample::*field) {
        return medianOf(a, field) / medianOf(b, field);
    };
    const auto state = [](bool met) { return met ? "met" : "MISSED"; };
    Verdict verdict {true, true};

    const double exitRatio = ratio(zorvel, bare, &Sample::exitMs);
    const bool exitMet = exitRatio <= MaxExitRatio;
    std::printf("whole process: %.2f x the bare window (goal at most %.2f x): %s\n", exitRatio,
                MaxExitRatio, state(exitMet));
    verdict.met = exitMet;
    if (ownClock) {
        const double paintRatio = ratio(zorvel, oneLabel, &Sample::firstPaintMs);
        const bool paintMet = paintRatio <= MaxFirstPaintRatio;
        std::printf("first paint:   %.2f x the one-label window (goal at most %.2f x): %s; "
                    "%.2f x the bare window\n",
                    paintRatio, MaxFirstPaintRatio, state(paintMet),
                    ratio(zorvel, bare, &Sample::firstPaintMs));
        verdict.met = verdict.met && paintMet;
    }
    std::printf("CPU:           %.2f x the bare window\n", ratio(zorvel, bare, &Sample::cpuMs));
    const double extraMiB
        = medianOf(zorvel, &Sample::peakRssMiB) - medianOf(bare, &Sample::peakRssMiB);
    const bool memoryMet = extraMiB <= MaxExtraMiB;
    std::printf("peak RSS:      %+.1f MiB over the bare window (goal at most +%.0f MiB): %s\n",
                extraMiB, MaxExtraMiB, state(memoryMet));
    verdict.met = verdict.met && memoryMet;
    return verdict;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: startup_compare [--runs N] [--check] [--bus none|own|both]\n"
                 "                       [--zorvel PATH] [--minimal PATH] "
                 "[--wrapper PROGRAM]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = RunsForCheck;
    bool check = false;
    std::string busMode = "both";
    std::string zorvelPath = beside("startup_zorvel");
    std::string minimalPath = beside("startup_minimal");
    std::vector<std::string> wrapper;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue)
            runs = std::atoi(argv[++i]);
        else if (arg == "--check")
            check = true;
        else if (arg == "--bus" && hasValue)
            busMode = argv[++i];
        else if (arg == "--zorvel" && hasValue)
            zorvelPath = argv[++i];
        else if (arg == "--minimal" && hasValue)
            minimalPath = argv[++i];
        else if (arg == "--wrapper" && hasValue)
            wrapper.push_back(argv[++i]);
        else
            return usage();
    }
    if (runs < 1 || (busMode != "none" && busMode != "own" && busMode != "both"))
        return usage();
    if (check && runs < RunsForCheck) {
        std::fprintf(stderr, "startup_compare: --check needs at least %d runs\n", RunsForCheck);
        return 2;
    }

    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")
        && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform: %s%s%s\n", platform ? platform : "default (display given)",
                wrapper.empty() ? "" : "; every program started through ",
                wrapper.empty() ? "" : wrapper.front().c_str());
    if (const auto place = parkPointer())
        std::printf("pointer: moved to %d,%d, the screen's bottom-right corner\n", place->first,
                    place->second);

    std::vector<const char *> buses;
    if (busMode != "own")
        buses.push_back("none");
    if (busMode != "none")
        buses.push_back("own");
    bool allMet = true;
    for (const char *bus : buses) {
        const Verdict verdict = compare(bus, wrapper, zorvelPath, minimalPath, runs);
        if (!verdict.measured)
            return 2;
        allMet = allMet && verdict.met;
    }
    std::printf("\n%s\n", allMet ? "all goals met" : "a goal was MISSED");
    return check && !allMet ? 1 : 0;
}
