// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/FileSettingsKey.h"

#include "core/ProgramTexts.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorvel;
namespace fs = std::filesystem;

namespace {

// A root folder of the test's own, so the machine's settings are never touched.
class SettingsRoot
{
public:
    // mkdtemp makes the folder with mode 0700, open to its owner alone, which is why the mode is
    // widened as the last step.
    SettingsRoot()
    {
        // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
        // writable string of its own and not a literal.
        std::string pattern = (fs::temp_directory_path() / "zorvel-settings-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
        // Open to every user, as / is, so a start as a normal user finds the file.
        fs::permissions(m_root, fs::perms(0755));
    }
    // A test may leave the root at 0555, where an owner other than root cannot remove entries, so
    // the owner's rights are added back before the removal. Both calls report through the error
    // code, since a destructor must not throw while a test is ending.
    ~SettingsRoot()
    {
        std::error_code error;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(m_root, error);
    }
    const fs::path &root() const { return m_root; }
    // RelativePath has to stay a relative path: joining an absolute one with / would drop m_root
    // and point the tests at the machine's own settings.
    fs::path file() const { return m_root / FileSettingsKey::RelativePath; }

    // Replaces the whole contents. The missing folders are made under the umask in force, and a
    // file already there is truncated, so it keeps its mode. The stream is a temporary that closes
    // at the end of its statement, so the bytes are in the file before a reader opens it.
    void write(const std::string &contents) const
    {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << contents;
    }
    // A file that cannot be opened gives an empty string, just as an empty file does; a test that
    // must tell the two apart has to ask fs::exists.
    std::string contents() const
    {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    fs::path m_root;
};

// Counts pieces, not bytes: 259 times "Ж" is 518 bytes of UTF-8.
std::string repeat(const std::string &piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The result for a single name, where nullopt (no readable value) stays distinct from an empty
// string (a line with nothing after the equals sign).
std::optional<std::string> readOne(const FileSettingsKey &key, std::string_view name)
{
    const std::array<std::string_view, 1> names {name};
    return key.read(names).front();
}

// One row of the reading table: the raw bytes of the file, the name asked for and the result due.
// `what` becomes the test's name, so it must stay unique in the table even after its punctuation
// turns into underscores.
struct ReadCase {
    const char *what;
    std::string file;
    std::string name;
    std::optional<std::string> value;
};

class FileContents : public testing::TestWithParam<ReadCase>
{
};

// Each row has a fresh root and a key that was never seeded, so the value can come from nowhere
// but the row's own bytes.
TEST_P(FileContents, GiveTheValueRead)
{
    const SettingsRoot root;
    root.write(GetParam().file);
    EXPECT_EQ(readOne(FileSettingsKey(root.root()), GetParam().name), GetParam().value);
}

// Lines of no interest, `bytes` long in all, each ended by LF.
std::string filler(std::size_t bytes)
{
    std::string text(bytes, 'x');
    // Index 99 is the hundredth byte, so full lines are 99 x's and an LF. For 250 bytes the LFs
    // land at 99, 199 and 249, the last one set after the loop to close the short line. Without it
    // the line that a row appends would run on from the filler and not start at its name.
    for (std::size_t i = 99; i < bytes; i += 100)
        text[i] = '\n';
    // back() on an empty string is undefined, hence the guard for a filler of no bytes.
    if (bytes > 0)
        text.back() = '\n';
    return text;
}

// The two strings stand on either side of the length limit. The limit counts characters: 259 of
// them are read although they take 518 bytes, and one more makes the value unreadable.
const std::string Cyr259 = repeat("Ж", 259);
const std::string Cyr260 = repeat("Ж", 260);

INSTANTIATE_TEST_SUITE_P(
    Table, FileContents,
    testing::Values(
        ReadCase {"comma", "Title=Бюро СМЭ, отделение\n", "Title", "Бюро СМЭ, отделение"},
        ReadCase {"semicolon", "Title=a; b\n", "Title", "a; b"},
        ReadCase {"quotes", "Name1=\"Иванов\" 'И.И.'\n", "Name1", "\"Иванов\" 'И.И.'"},
        ReadCase {"variant", "Title=@Variant(\\0\\0\\0)\n", "Title", "@Variant(\\0\\0\\0)"},
        ReadCase {"spaces kept", "Title=  с пробелами  \n", "Title", "  с пробелами  "},
        ReadCase {"second equals kept", "Title=a=b\n", "Title", "a=b"},
        ReadCase {"crlf", "Title=Заголовок\r\nName1=X\r\n", "Title", "Заголовок"},
        ReadCase {"cr alone", "Title=Заголовок\rName1=X\r", "Name1", "X"},
        ReadCase {"cr ends the value", "Title=a\rb\n", "Title", "a"},
        ReadCase {"mixed line ends", "Name1=a\nName2=b\r\nName3=c\rName4=d", "Name4", "d"},
        ReadCase {"empty lines of every kind", "\r\r\n\n\n\rName2=b\r\n", "Name2", "b"},
        ReadCase {"cr lf cr lf", "Name1=a\r\n\r\nName2=b", "Name2", "b"},
        ReadCase {"no final newline", "Name1=Иванов И.И.", "Name1", "Иванов И.И."},
        ReadCase {"any case", "NAME2=Петров П.П.\n", "name2", "Петров П.П."},
        ReadCase {"first wins", "Name1=Первый\nName1=Второй\n", "Name1", "Первый"},
        ReadCase {"first wins when unreadable", "Name1=\xFF\nName1=Второй\n", "Name1",
                  std::nullopt},
        ReadCase {"259 characters", "Name3=" + Cyr259 + "\n", "Name3", Cyr259},
        ReadCase {"260 characters", "Name3=" + Cyr260 + "\n", "Name3", std::nullopt},
        ReadCase {"260 then more", "Name3=" + Cyr260 + repeat("x", 100000) + "\nName4=ok\n",
                  "Name4", "ok"},
        // A NUL byte ends the value, as a zero ends a registry string.
        ReadCase {"NUL ends the value", std::string("Title=AB\0CD\n", 12), "Title", "AB"},
        ReadCase {"NUL first", std::string("Name1=\0Иванов\n", 20), "Name1", ""},
        ReadCase {"not UTF-8 after a NUL", std::string("Title=AB\0\xFF\n", 11), "Title", "AB"},
        ReadCase {"invalid UTF-8", "Title=\xC3\x28\n", "Title", std::nullopt},
        ReadCase {"overlong UTF-8", "Title=\xC0\xAF\n", "Title", std::nullopt},
        ReadCase {"surrogate", "Title=\xED\xA0\x80\n", "Title", std::nullopt},
        ReadCase {"missing", "Name1=a\nName3=c\n", "Name2", std::nullopt},
        ReadCase {"empty", "Title=\n", "Title", ""},
        ReadCase {"name with spaces is another name", "Title =x\n", "Title", std::nullopt},
        ReadCase {"line without equals", "Title\nTitle=x\n", "Title", "x"},
        ReadCase {"commented out", "#Title=x\n", "Title", std::nullopt},
        ReadCase {"byte order mark", "\xEF\xBB\xBFTitle=x\n", "Title", "x"},
        // Only the first MaxFileBytes bytes are read, and a line only when it
        // ends within them (or the file ends with it).
        ReadCase {"line ending at the bound",
                  filler(FileSettingsKey::MaxFileBytes - 8) + "Name1=a\n", "Name1", "a"},
        ReadCase {"file ending at the bound", filler(FileSettingsKey::MaxFileBytes - 7) + "Name1=a",
                  "Name1", "a"},
        ReadCase {"line cut by the bound", filler(FileSettingsKey::MaxFileBytes - 7) + "Name1=ab\n",
                  "Name1", std::nullopt},
        ReadCase {"line after the bound", filler(FileSettingsKey::MaxFileBytes) + "Name1=a\n",
                  "Name1", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase> &row) {
        std::string name = row.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// The names come back in order with the absent ones left out, so the list holds two entries here
// and not four with gaps. The raw read of "Title=" gives an empty string; it is readTitle that
// turns this into nullopt.
TEST(FileSettingsKey, ReadsTitleAndNamesThroughTheHelpers)
{
    const SettingsRoot root;
    root.write("Name2=Б\nTitle=\nName4=Г\n");
    const FileSettingsKey key(root.root());
    EXPECT_EQ(readExpertNames(key), (std::vector<std::string> {"Б", "Г"}));
    // An empty heading counts as none.
    EXPECT_EQ(readTitle(key), std::nullopt);
    // The same key object has to see the new contents, so a key must not hold on to what it read
    // earlier.
    root.write("Title=Бюро\n");
    EXPECT_EQ(readTitle(key), "Бюро");
}

// The exact bytes a first start has to write: the heading, then Name1 to Name4, each line ended by
// LF. The array counts from 0 and the names from 1, hence i + 1.
std::string seededFile()
{
    std::string text = "Title=" + std::string(DefaultTitle) + "\n";
    for (int i = 0; i < 4; ++i)
        text += "Name" + std::to_string(i + 1) + "=" + std::string(DefaultExpertNames[i]) + "\n";
    return text;
}

// One key goes through the life of the file: created, edited, emptied, deleted. What decides about
// seeding is whether the file exists, not what it holds, so a user's deletions and edits outlast
// the next start.
TEST(FileSettingsKey, FirstStartSeedsAndLaterStartsWriteNothing)
{
    const SettingsRoot root;
    FileSettingsKey key(root.root());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::CreatedNew);
    EXPECT_EQ(root.contents(), seededFile());
    EXPECT_EQ(readTitle(key), std::string(DefaultTitle));
    EXPECT_EQ(readExpertNames(key).size(), 4u);
    // The mask leaves the nine read, write and execute bits, and the mode due is 0644: the owner
    // writes, everyone reads.
    EXPECT_EQ(fs::status(root.file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                  | fs::perms::others_read);

    // Edited between starts, with Name2 gone: nothing is restored.
    root.write("Title=Свой\nName1=А\nName3=В\nName4=Г\n");
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
    EXPECT_EQ(root.contents(), "Title=Свой\nName1=А\nName3=В\nName4=Г\n");
    // With Name2 gone the list closes up to three entries; a name's place in the list is therefore
    // not its number in the file.
    EXPECT_EQ(readExpertNames(key), (std::vector<std::string> {"А", "В", "Г"}));

    // An existing but empty key is not seeded either.
    root.write("");
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
    EXPECT_EQ(root.contents(), "");

    // The whole key deleted: the next start seeds it again.
    fs::remove(root.file());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::CreatedNew);
    EXPECT_EQ(root.contents(), seededFile());
    // No stray temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.file().parent_path()), {}), 1);
}

TEST(FileSettingsKey, StartWithoutTheRightToCreateGoesOnSilently)
{
    const SettingsRoot root;
    // Nobody may write in the root now, so the first folder of the path cannot be made. The
    // superuser is not held back by mode bits, so the check needs an ordinary user.
    fs::permissions(root.root(), fs::perms(0555));
    // A normal user on a machine where no administrator ever started the program.
    // Run in a child that drops root, so the check holds when the tests run as root.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on every path. It runs no destructors that way, so its copy
    // of `root` does not delete the folder the parent still checks, and the child does not go on
    // into the remaining tests.
    if (pid == 0) {
        // Status 2 tells a failed change of user apart from status 1, a check that did not hold.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(2);
        FileSettingsKey key(root.root());
        const bool silent = seedDefaults(key) == SettingsKey::Disposition::Failed
            && readExpertNames(key).empty() && !readTitle(key);
        ::_exit(silent ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status to read, so this must hold before WEXITSTATUS
    // means anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(root.file()));
}

TEST(FileSettingsKey, FolderThatCannotBeMadeFailsSilently)
{
    // A file where the folder should be: no user, root included, can create the key.
    const SettingsRoot root;
    // "etc" is the first folder of the settings path, so a plain file of that name blocks all the
    // folders below it.
    std::ofstream(root.root() / "etc") << "not a folder";
    FileSettingsKey key(root.root());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::Failed);
    EXPECT_TRUE(readExpertNames(key).empty());
}

TEST(FileSettingsKey, ReadersNeverCreateTheKey)
{
    const SettingsRoot root;
    const FileSettingsKey key(root.root());
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(readTitle(key), std::nullopt);
    // Looking for the parent folder is stricter than looking for the file: a reader that made only
    // the folders would fail here too.
    EXPECT_FALSE(fs::exists(root.file().parent_path()));
}

// Seeding asks whether the name is taken, reading whether there is an ordinary file behind it. A
// folder or a looping link therefore counts as an existing key, is not replaced by the defaults,
// and still gives no values.
TEST(FileSettingsKey, SomethingElseInPlaceOfTheFileReadsAsAbsent)
{
    const SettingsRoot root;
    fs::create_directories(root.file()); // a folder
    FileSettingsKey key(root.root());
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
    // The name has to be free again, since create_symlink fails on a path that exists.
    fs::remove(root.file());

    fs::create_symlink(root.file(), root.file()); // a link loop
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
}

// Eight processes race to create the same file. Each child exits with 1 if it was the one that
// created it and 0 otherwise, so the sum of the statuses is the number of creators.
TEST(FileSettingsKey, OfTwoStartsAtOnceOnlyOneSeeds)
{
    const SettingsRoot root;
    constexpr int Starts = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < Starts; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            FileSettingsKey key(root.root());
            ::_exit(seedDefaults(key) == SettingsKey::Disposition::CreatedNew ? 1 : 0);
        }
        children.push_back(pid);
    }
    int created = 0;
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal adds 100, so a crash can never pass for the single creator:
        // one creator and one crash give 101.
        created += WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    EXPECT_EQ(created, 1);
    // All children have been waited for by now, so the file is in its final state; its exact bytes
    // show that the losers neither added to it nor cut it short.
    EXPECT_EQ(root.contents(), seededFile());
}

// Runs `check` in a child process, as the unprivileged user nobody when the
// tests run as root, and gives its exit status (0 when the check held).
int asNobody(const std::function<bool()> &check)
{
    // The fork gives the child a copy of the test's memory, so `check` may use what it captured by
    // reference, but nothing it changes there comes back. Besides 0, the results are 1 when the
    // check failed, 2 when the user could not be changed, 100 after a signal and -1 when the fork
    // failed.
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The group goes first: once the user is no longer root, the process has lost the right to
        // change its group.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// lstat looks at the path itself and does not follow a link. The mask drops the file type and
// keeps the permission, set-id and sticky bits. A path that is not there gives 0, which matches no
// mode in the table, so a missing folder fails the comparison.
unsigned modeOf(const fs::path &path)
{
    struct stat info {
    };
    return ::lstat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

// The umask in force while a test runs, put back afterwards.
class Umask
{
public:
    // umask sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so without the restoring destructor it would leak into the tests that run
    // later.
    explicit Umask(mode_t mask)
        : m_saved(::umask(mask))
    { }
    ~Umask() { ::umask(m_saved); }
    // A copy would put the saved mask back a second time, at a moment of its own.
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_saved;
};

// Modes are octal numbers. A path in `after` is relative to the root and need not cover every
// folder, just those the row is about.
struct ModeCase {
    const char *what;
    // Folders below the root made before the start, with their mode.
    std::vector<std::pair<std::string, unsigned>> before;
    // A settings file there before the start, with its mode (0: none).
    unsigned fileBefore;
    // The modes after the start, the file's last.
    std::vector<std::pair<std::string, unsigned>> after;
};

class CreatedModes : public testing::TestWithParam<ModeCase>
{
};

// Whatever the umask of the start that creates them, every user of the
// machine reads the settings; what was already there keeps its mode.
TEST_P(CreatedModes, AreTheOnesMeantAndOnlyForWhatTheStartCreated)
{
    const SettingsRoot root;
    for (const auto &[folder, mode] : GetParam().before) {
        fs::create_directory(root.root() / folder);
        fs::permissions(root.root() / folder, fs::perms(mode));
    }
    if (GetParam().fileBefore != 0) {
        root.write("Name1=Свой С.С.\n");
        fs::permissions(root.file(), fs::perms(GetParam().fileBefore));
    }
    const Umask strict(077);
    FileSettingsKey key(root.root());
    EXPECT_EQ(seedDefaults(key),
              GetParam().fileBefore != 0 ? SettingsKey::Disposition::OpenedExisting
                                         : SettingsKey::Disposition::CreatedNew);
    for (const auto &[path, mode] : GetParam().after)
        EXPECT_EQ(modeOf(root.root() / path), mode) << path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CreatedModes,
    testing::Values(ModeCase {"nothing there",
                              {},
                              0,
                              {{"etc", 0755},
                               {"etc/xdg", 0755},
                               {"etc/xdg/Talvex", 0755},
                               {"etc/xdg/Talvex/Morindal.conf", 0644}}},
                    ModeCase {"private xdg folder kept",
                              {{"etc", 0711}, {"etc/xdg", 0700}},
                              0,
                              {{"etc", 0711},
                               {"etc/xdg", 0700},
                               {"etc/xdg/Talvex", 0755},
                               {"etc/xdg/Talvex/Morindal.conf", 0644}}},
                    ModeCase {"private settings folder kept",
                              {{"etc", 0755}, {"etc/xdg", 0755}, {"etc/xdg/Talvex", 0700}},
                              0,
                              {{"etc/xdg/Talvex", 0700}, {"etc/xdg/Talvex/Morindal.conf", 0644}}},
                    ModeCase {"private settings file kept",
                              {},
                              0600,
                              {{"etc/xdg/Talvex/Morindal.conf", 0600}}}),
    [](const testing::TestParamInfo<ModeCase> &row) {
        std::string name = row.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(FileSettingsKey, StartOverAnExistingFileWritesNothingInItsFolder)
{
    const SettingsRoot root;
    root.write("Name1=Свой С.С.\n");
    const fs::path folder = root.file().parent_path();
    // A time long past: a file made and unlinked in the folder would move it.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), past, 0), 0);
    FileSettingsKey key(root.root());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
    struct stat info {
    };
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, past[1].tv_sec);
    EXPECT_EQ(info.st_mtim.tv_nsec, 0);
    EXPECT_EQ(root.contents(), "Name1=Свой С.С.\n");

    // Where a normal user could not write a temporary file in the folder at
    // all, the existing file is still found and read.
    fs::permissions(folder, fs::perms(0555));
    EXPECT_EQ(asNobody([&] {
                  FileSettingsKey user(root.root());
                  return seedDefaults(user) == SettingsKey::Disposition::OpenedExisting
                      && readExpertNames(user) == std::vector<std::string> {"Свой С.С."}
                  && !startupDiagnostic(user, SettingsKey::Disposition::OpenedExisting);
              }),
              0);
}

// Neither opening nor reading may wait on the file: a pipe without a writer,
// a kernel file that never ends, a huge sparse file. The CTest time-out
// catches a reader that does.
TEST(FileSettingsKey, WhatIsNoOrdinaryFileReadsAsAbsentAtOnce)
{
    const SettingsRoot root;
    // Makes the folders of the path; the file itself is then swapped for each odd kind in turn.
    root.write("");
    FileSettingsKey key(root.root());

    fs::remove(root.file());
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(root.file().c_str(), 0644), 0);
    EXPECT_TRUE(readExpertNames(key).empty());
    // The disposition is passed by hand, as no seeding runs in this test.
    EXPECT_EQ(startupDiagnostic(key, SettingsKey::Disposition::OpenedExisting),
              "zorvel: " + root.file().string()
                  + ": not a regular file; the expert list stays empty; see zorvel(1)");

    // A "regular" file that goes on for ever.
    fs::remove(root.file());
    fs::create_symlink("/proc/self/pagemap", root.file());
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(readTitle(key), std::nullopt);

    // 10 GB of nothing with a readable name at its end.
    fs::remove(root.file());
    root.write("");
    // The file is extended without writing data, so on a file system with sparse files it takes
    // next to no disk space.
    fs::resize_file(root.file(), 10ULL << 30);
    {
        // The LF in front makes Name1 a well-formed line of its own, so nothing but the bound on
        // the bytes read keeps it from being found.
        std::ofstream(root.file(), std::ios::binary | std::ios::app) << "\nName1=Поздний П.П.\n";
    }
    EXPECT_TRUE(readExpertNames(key).empty());
    // The words about the first 1 MiB belong to a file longer than the bound; the short files in
    // the table below expect the same reason without them.
    EXPECT_EQ(startupDiagnostic(key, SettingsKey::Disposition::OpenedExisting),
              "zorvel: " + root.file().string()
                  + ": no readable Title or Name1..Name4 line in its first 1 MiB; the expert "
                    "list stays empty; see zorvel(1)");
}

// One start and what it should report. `arrange` prepares the root, `seeded` is the disposition
// due from seedDefaults, and a `reason` of nullopt means that no line is written.
struct DiagnosticCase {
    const char *what;
    std::function<void(const SettingsRoot &)> arrange;
    bool asUser; // started by a normal user, not by root
    SettingsKey::Disposition seeded;
    std::optional<std::string> reason; // after "zorvel: <file>: "
};

class StartupLine : public testing::TestWithParam<DiagnosticCase>
{
};

// The one line a start writes to standard error: only when the key gives none
// of its values, saying why.
TEST_P(StartupLine, SaysWhatHappened)
{
    const SettingsRoot root;
    const DiagnosticCase &row = GetParam();
    // Runs in the test process, before any change of user, so it can set up files that the user
    // started later may not read.
    row.arrange(root);
    const std::optional<std::string> expected = row.reason
        ? std::optional("zorvel: " + root.file().string() + ": " + *row.reason
                        + "; the expert list stays empty; see zorvel(1)")
        : std::nullopt;
    // Seeding comes first because startupDiagnostic takes its result. The lambda returns a bool
    // and prints the mismatch itself, since an EXPECT failing inside the forked child would be
    // recorded in the child's memory and lost to the parent.
    const auto start = [&] {
        FileSettingsKey key(root.root());
        const auto seeded = seedDefaults(key);
        const auto line = startupDiagnostic(key, seeded);
        if (seeded != row.seeded || line != expected) {
            std::fprintf(stderr, "seeded %d, line \"%s\"\n", int(seeded),
                         line.value_or("(none)").c_str());
            return false;
        }
        return true;
    };
    if (row.asUser)
        EXPECT_EQ(asNobody(start), 0);
    else
        EXPECT_TRUE(start());
}

const auto Nothing = [](const SettingsRoot &) {};
void contents(const SettingsRoot &root, const std::string &text)
{
    root.write(text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupLine,
    testing::Values(
        DiagnosticCase {"first start", Nothing, false, SettingsKey::Disposition::CreatedNew,
                        std::nullopt},
        DiagnosticCase {"readable names",
                        [](const SettingsRoot &root) { contents(root, "Name2=Б\n"); }, true,
                        SettingsKey::Disposition::OpenedExisting, std::nullopt},
        // A heading alone is a line of the five names, even an empty one.
        DiagnosticCase {"empty heading only",
                        [](const SettingsRoot &root) { contents(root, "Title=\n"); }, false,
                        SettingsKey::Disposition::OpenedExisting, std::nullopt},
        DiagnosticCase {
            "no right to create",
            [](const SettingsRoot &root) { fs::permissions(root.root(), fs::perms(0555)); }, true,
            SettingsKey::Disposition::Failed, "Permission denied"},
        DiagnosticCase {"file the user may not read",
                        [](const SettingsRoot &root) {
                            contents(root, "Name1=А\n");
                            fs::permissions(root.file(), fs::perms::none);
                        },
                        true, SettingsKey::Disposition::OpenedExisting, "Permission denied"},
        DiagnosticCase {
            "folder in the way",
            [](const SettingsRoot &root) { std::ofstream(root.root() / "etc") << "not a folder"; },
            false, SettingsKey::Disposition::Failed, "Not a directory"},
        DiagnosticCase {"INI style",
                        [](const SettingsRoot &root) {
                            contents(root, "[General]\nName1 = Иванов И.И.\nTitle = Бюро\n");
                        },
                        false, SettingsKey::Disposition::OpenedExisting,
                        "no readable Title or Name1..Name4 line"},
        DiagnosticCase {"empty file", [](const SettingsRoot &root) { contents(root, ""); }, false,
                        SettingsKey::Disposition::OpenedExisting,
                        "no readable Title or Name1..Name4 line"},
        DiagnosticCase {
            "only unreadable values",
            [](const SettingsRoot &root) { contents(root, "Name1=\xFF\nTitle=" + Cyr260 + "\n"); },
            false, SettingsKey::Disposition::OpenedExisting,
            "no readable Title or Name1..Name4 line"},
        DiagnosticCase {"folder in place of the file",
                        [](const SettingsRoot &root) { fs::create_directories(root.file()); },
                        false, SettingsKey::Disposition::OpenedExisting, "not a regular file"},
        DiagnosticCase {"dangling link",
                        [](const SettingsRoot &root) {
                            fs::create_directories(root.file().parent_path());
                            fs::create_symlink("nowhere", root.file());
                        },
                        false, SettingsKey::Disposition::OpenedExisting,
                        "No such file or directory"},
        DiagnosticCase {"link loop",
                        [](const SettingsRoot &root) {
                            fs::create_directories(root.file().parent_path());
                            fs::create_symlink(root.file(), root.file());
                        },
                        false, SettingsKey::Disposition::OpenedExisting,
                        "Too many levels of symbolic links"}),
    [](const testing::TestParamInfo<DiagnosticCase> &row) {
        std::string name = row.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
