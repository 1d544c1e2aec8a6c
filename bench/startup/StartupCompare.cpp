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
//   startup_compare --against PATH [--runs N] [--bus none|own|both] [--zorvel PATH]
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
//
// With --against, the program's start-up run is compared with another build
// of it instead (one without some part of the start, say): the two run in N
// pairs, in turns (one first, then the other), and what is printed is the
// median of the pairs' differences, the other build's time less this one's,
// for the first paint and the whole process. A pair runs close together, so
// the machine's own drift over the minutes of a run falls out of the
// difference.
#include <algorithm>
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
// frame, that button's hover look, before it ended: a reply to the pointer
// that neither yardstick has anything to give.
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

// What one bus setting's runs share: the session bus (one of the run's own,
// or none in the environment) and one settings folder for every run of the
// program, which its first run seeds; the rest start as every later start of
// the program does. Both go with the object.
class RunSetting
{
public:
    bool start(const char *busName)
    {
        if (std::strcmp(busName, "own") == 0) {
            m_bus.emplace();
            if (!m_bus->start()) {
                std::fprintf(stderr, "cannot start a session bus (dbus-daemon)\n");
                return false;
            }
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        std::string root = (std::filesystem::temp_directory_path() / "zorvel-start-XXXXXX");
        if (!mkdtemp(root.data())) {
            std::perror("mkdtemp");
            return false;
        }
        m_root = root;
        return true;
    }
    ~RunSetting()
    {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    const char *busText() const
    {
        return m_bus ? "one of the run's own" : "none in the environment";
    }
    std::string root() const { return m_root.string(); }

private:
    std::optional<SessionBus> m_bus;
    std::filesystem::path m_root;
};

// Runs every program once, not counted (the first run reads everything from
// disk), then `runs` rounds of all of them, forwards and backwards in turn, so
// that no program always follows the same one.
bool runRounds(const std::vector<Program *> &programs, int runs, bool ownClock)
{
    for (Program *program : programs) {
        if (!runOnce(*program, ownClock))
            return false;
    }
    for (int round = 0; round < runs; ++round) {
        for (std::size_t k = 0; k < programs.size(); ++k) {
            Program *program = programs[round % 2 ? programs.size() - 1 - k : k];
            const auto sample = runOnce(*program, ownClock);
            if (!sample)
                return false;
            program->samples.push_back(*sample);
        }
    }
    return true;
}

// One round of all three programs in one bus setting; prints its table and
// says whether the goals were met.
Verdict compare(const char *busName, const std::vector<std::string> &wrapper,
                const std::string &zorvelPath, const std::string &minimalPath, int runs)
{
    RunSetting setting;
    if (!setting.start(busName))
        return {};
    const bool ownClock = wrapper.empty();
    const auto command = [&wrapper](std::vector<std::string> words) {
        words.insert(words.begin(), wrapper.begin(), wrapper.end());
        return words;
    };
    Program bare {"bare window", command({minimalPath}), {}};
    Program oneLabel {"one-label window", command({minimalPath, "--label"}), {}};
    Program zorvel {"Zorvel", command({zorvelPath, setting.root()}), {}};
    const std::vector<Program *> programs {&bare, &oneLabel, &zorvel};
    if (!runRounds(programs, runs, ownClock))
        return {};

    std::printf("\nsession bus: %s; %d runs each, alternating; medians:\n", setting.busText(),
                runs);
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

// The program's start-up run against another build of it, in `pairs` pairs
// in one bus setting; prints the medians and the median of the pairs'
// differences (the other build's time less this one's).
bool comparePair(const char *busName, const std::string &zorvelPath, const std::string &againstPath,
                 int pairs)
{
    RunSetting setting;
    if (!setting.start(busName))
        return false;
    Program zorvel {"this build", {zorvelPath, setting.root()}, {}};
    Program against {"the other build", {againstPath, setting.root()}, {}};
    if (!runRounds({&zorvel, &against}, pairs, true))
        return false;

    std::printf("\nsession bus: %s; %d pairs, each program first in turn\n", setting.busText(),
                pairs);
    std::printf("%-40s %16s %10s %10s %15s\n", "medians:", "first paint, ms", "exit, ms", "CPU, ms",
                "peak RSS, MiB");
    for (const Program *program : {&zorvel, &against}) {
        std::printf("%-40s %16.2f %10.2f %10.2f %15.2f\n", program->label,
                    medianOf(*program, &Sample::firstPaintMs), medianOf(*program, &Sample::exitMs),
                    medianOf(*program, &Sample::cpuMs), medianOf(*program, &Sample::peakRssMiB));
    }
    const auto differences = [&](double Sample::*field) {
        std::vector<double> values;
        int later = 0;
        for (std::size_t i = 0; i < zorvel.samples.size(); ++i) {
            const double difference = against.samples[i].*field - zorvel.samples[i].*field;
            values.push_back(difference);
            later += difference > 0;
        }
        return std::pair(median(values), later);
    };
    const auto [paint, paintLater] = differences(&Sample::firstPaintMs);
    const auto [exit, exitLater] = differences(&Sample::exitMs);
    const auto [cpu, cpuLater] = differences(&Sample::cpuMs);
    std::printf("%-40s %16.2f %10.2f %10.2f\n",
                "median of the pairs' differences (other - this):", paint, exit, cpu);
    std::printf("%-40s %16d %10d %10d\n", "pairs where the other build took longer:", paintLater,
                exitLater, cpuLater);
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: startup_compare [--runs N] [--check] [--bus none|own|both]\n"
                 "                       [--zorvel PATH] [--minimal PATH] "
                 "[--wrapper PROGRAM]\n"
                 "       startup_compare --against PATH [--runs N] [--bus none|own|both] "
                 "[--zorvel PATH]\n");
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
    std::string againstPath;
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
        else if (arg == "--against" && hasValue)
            againstPath = argv[++i];
        else
            return usage();
    }
    if (runs < 1 || (busMode != "none" && busMode != "own" && busMode != "both"))
        return usage();
    // A pair of builds is compared on this machine's clock, without goals.
    if (!againstPath.empty() && (check || !wrapper.empty()))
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
    if (!againstPath.empty()) {
        for (const char *bus : buses) {
            if (!comparePair(bus, zorvelPath, againstPath, runs))
                return 2;
        }
        return 0;
    }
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
