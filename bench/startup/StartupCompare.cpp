// SPDX-License-Identifier: GPL-3.0-or-later
// Compares the program's start with the plainest Qt Widgets program's, side by
// side in one run so that the ratio holds on a busy machine: the programs take
// turns (forwards, then backwards), each is started N times, and the medians
// of "process start to first paint", "process start to exit", CPU time and
// peak resident memory are compared. The goals are against the plain empty
// window; the same window with one label shows how much of the difference is
// the font system's start, which any window with text pays.
//
//   startup_compare [--runs N] [--check] [--zorvel PATH] [--minimal PATH]
//
// The two programs sit next to this one unless given. Without a display (no
// DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) they run on Qt's offscreen
// platform; under xvfb-run they start against a real X server. --check makes
// a missed goal the exit status (1).
#include <algorithm>
#include <array>
#include <cerrno>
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
#include <vector>

extern char **environ;

namespace {

// The goals: at most this times the plain program's time to its first paint,
// and at most this much more peak resident memory.
constexpr double MaxTimeRatio = 1.3;
constexpr double MaxExtraMiB = 15.0;

long long NowNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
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
    std::string path;
    std::vector<std::string> args;
    std::vector<Sample> samples;
};

// Starts the program, reads its "painted <ns>" line and waits for it. The
// resident peak is the child's own (wait4), not the maximum over all children.
std::optional<Sample> runOnce(const Program &program)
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
    argv.push_back(const_cast<char *>(program.path.c_str()));
    for (const std::string &arg : program.args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    const long long start = NowNs();
    pid_t pid = 0;
    const int spawned
        = posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        if (errors)
            std::fclose(errors);
        std::fprintf(stderr, "cannot start %s: %s\n", program.path.c_str(), std::strerror(spawned));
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
    const long long end = NowNs();

    const auto at = output.find("painted ");
    const bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos;
    if (failed) {
        std::fprintf(stderr, "%s did not end after its first paint (status %d, output \"%s\")\n",
                     program.path.c_str(), status, output.c_str());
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
    const long long painted = std::atoll(output.c_str() + at + 8);
    Sample sample;
    sample.firstPaintMs = double(painted - start) / 1e6;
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

int usage()
{
    std::fprintf(stderr,
                 "usage: startup_compare [--runs N] [--check] [--zorvel PATH] [--minimal PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 21;
    bool check = false;
    std::string zorvelPath = beside("startup_zorvel");
    std::string minimalPath = beside("startup_minimal");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--check")
            check = true;
        else if (arg == "--zorvel" && i + 1 < argc)
            zorvelPath = argv[++i];
        else if (arg == "--minimal" && i + 1 < argc)
            minimalPath = argv[++i];
        else
            return usage();
    }
    if (runs < 1)
        return usage();

    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")
        && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("platform: %s\n", platform ? platform : "default (display given)");

    // One settings folder for every run: the first run seeds it, the rest
    // start as every later start of the program does.
    std::string rootTemplate = (std::filesystem::temp_directory_path() / "zorvel-start-XXXXXX");
    if (!mkdtemp(rootTemplate.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path root = rootTemplate;

    Program minimal {"minimal Qt Widgets", minimalPath, {}, {}};
    Program zorvel {"Zorvel", zorvelPath, {root.string()}, {}};

    // The same plain window with one line of text: what showing any text at
    // all costs (the font system's start), which the plain window never pays.
    Program oneLine {"plain + one label", minimalPath, {"--label"}, {}};

    int status = 0;
    const std::array<Program *, 3> programs {&minimal, &oneLine, &zorvel};
    // One run each first, not counted: the first reads everything from disk.
    for (Program *program : programs)
        if (status == 0 && !runOnce(*program))
            status = 2;
    for (int round = 0; round < runs && status == 0; ++round) {
        // Forwards and backwards in turn, so that no program always follows
        // the same one.
        for (std::size_t k = 0; k < programs.size() && status == 0; ++k) {
            Program *program = programs[round % 2 ? programs.size() - 1 - k : k];
            const auto sample = runOnce(*program);
            if (!sample)
                status = 2;
            else
                program->samples.push_back(*sample);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (status != 0)
        return status;

    std::printf("%d runs each, alternating; medians:\n", runs);
    std::printf("%-20s %16s %10s %10s %15s\n", "", "first paint, ms", "exit, ms", "CPU, ms",
                "peak RSS, MiB");
    for (const Program *program : programs)
        std::printf("%-20s %16.1f %10.1f %10.1f %15.1f\n", program->label,
                    medianOf(*program, &Sample::firstPaintMs), medianOf(*program, &Sample::exitMs),
                    medianOf(*program, &Sample::cpuMs), medianOf(*program, &Sample::peakRssMiB));

    const double timeRatio
        = medianOf(zorvel, &Sample::firstPaintMs) / medianOf(minimal, &Sample::firstPaintMs);
    const double exitRatio = medianOf(zorvel, &Sample::exitMs) / medianOf(minimal, &Sample::exitMs);
    const double cpuRatio = medianOf(zorvel, &Sample::cpuMs) / medianOf(minimal, &Sample::cpuMs);
    const double extraMiB
        = medianOf(zorvel, &Sample::peakRssMiB) - medianOf(minimal, &Sample::peakRssMiB);
    const bool timeMet = timeRatio <= MaxTimeRatio;
    const bool memoryMet = extraMiB <= MaxExtraMiB;
    std::printf("first paint: %.2f x the minimal program (goal at most %.1f x): %s\n", timeRatio,
                MaxTimeRatio, timeMet ? "met" : "MISSED");
    std::printf("             %.2f x the plain window with one label\n",
                medianOf(zorvel, &Sample::firstPaintMs) / medianOf(oneLine, &Sample::firstPaintMs));
    std::printf("exit:        %.2f x the minimal program\n", exitRatio);
    std::printf("CPU:         %.2f x the minimal program\n", cpuRatio);
    std::printf("peak RSS:    %+.1f MiB over the minimal program (goal at most +%.0f MiB): %s\n",
                extraMiB, MaxExtraMiB, memoryMet ? "met" : "MISSED");
    return check && !(timeMet && memoryMet) ? 1 : 0;
}
