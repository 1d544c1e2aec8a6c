// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/FileSettingsKey.h"

#include "core/ProgramTexts.h"

#include <fstream>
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
    SettingsRoot()
    {
        std::string pattern = (fs::temp_directory_path() / "zorvel-settings-XXXXXX").string();
        m_root = ::mkdtemp(pattern.data());
    }
    ~SettingsRoot()
    {
        std::error_code error;
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(m_root, error);
    }
    const fs::path &root() const { return m_root; }
    fs::path file() const { return m_root / FileSettingsKey::RelativePath; }

    void write(const std::string &contents) const
    {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << contents;
    }
    std::string contents() const
    {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    fs::path m_root;
};

std::string repeat(const std::string &piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::optional<std::string> readOne(const FileSettingsKey &key, std::string_view name)
{
    const std::array<std::string_view, 1> names {name};
    return key.read(names).front();
}

struct ReadCase {
    const char *what;
    std::string file;
    std::string name;
    std::optional<std::string> value;
};

class FileContents : public testing::TestWithParam<ReadCase>
{
};

TEST_P(FileContents, GiveTheValueRead)
{
    const SettingsRoot root;
    root.write(GetParam().file);
    EXPECT_EQ(readOne(FileSettingsKey(root.root()), GetParam().name), GetParam().value);
}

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
        ReadCase {"no final newline", "Name1=Иванов И.И.", "Name1", "Иванов И.И."},
        ReadCase {"any case", "NAME2=Петров П.П.\n", "name2", "Петров П.П."},
        ReadCase {"first wins", "Name1=Первый\nName1=Второй\n", "Name1", "Первый"},
        ReadCase {"first wins when unreadable", "Name1=\xFF\nName1=Второй\n", "Name1",
                  std::nullopt},
        ReadCase {"259 characters", "Name3=" + Cyr259 + "\n", "Name3", Cyr259},
        ReadCase {"260 characters", "Name3=" + Cyr260 + "\n", "Name3", std::nullopt},
        ReadCase {"260 then more", "Name3=" + Cyr260 + repeat("x", 100000) + "\nName4=ok\n",
                  "Name4", "ok"},
        ReadCase {"invalid UTF-8", "Title=\xC3\x28\n", "Title", std::nullopt},
        ReadCase {"overlong UTF-8", "Title=\xC0\xAF\n", "Title", std::nullopt},
        ReadCase {"surrogate", "Title=\xED\xA0\x80\n", "Title", std::nullopt},
        ReadCase {"missing", "Name1=a\nName3=c\n", "Name2", std::nullopt},
        ReadCase {"empty", "Title=\n", "Title", ""},
        ReadCase {"name with spaces is another name", "Title =x\n", "Title", std::nullopt},
        ReadCase {"line without equals", "Title\nTitle=x\n", "Title", "x"},
        ReadCase {"commented out", "#Title=x\n", "Title", std::nullopt},
        ReadCase {"byte order mark", "\xEF\xBB\xBFTitle=x\n", "Title", "x"}),
    [](const testing::TestParamInfo<ReadCase> &row) {
        std::string name = row.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(FileSettingsKey, ReadsTitleAndNamesThroughTheHelpers)
{
    const SettingsRoot root;
    root.write("Name2=Б\nTitle=\nName4=Г\n");
    const FileSettingsKey key(root.root());
    EXPECT_EQ(readExpertNames(key), (std::vector<std::string> {"Б", "Г"}));
    // An empty heading counts as none.
    EXPECT_EQ(readTitle(key), std::nullopt);
    root.write("Title=Бюро\n");
    EXPECT_EQ(readTitle(key), "Бюро");
}

std::string seededFile()
{
    std::string text = "Title=" + std::string(DefaultTitle) + "\n";
    for (int i = 0; i < 4; ++i)
        text += "Name" + std::to_string(i + 1) + "=" + std::string(DefaultExpertNames[i]) + "\n";
    return text;
}

TEST(FileSettingsKey, FirstStartSeedsAndLaterStartsWriteNothing)
{
    const SettingsRoot root;
    FileSettingsKey key(root.root());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::CreatedNew);
    EXPECT_EQ(root.contents(), seededFile());
    EXPECT_EQ(readTitle(key), std::string(DefaultTitle));
    EXPECT_EQ(readExpertNames(key).size(), 4u);
    EXPECT_EQ(fs::status(root.file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                  | fs::perms::others_read);

    // Edited between starts, with Name2 gone: nothing is restored.
    root.write("Title=Свой\nName1=А\nName3=В\nName4=Г\n");
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
    EXPECT_EQ(root.contents(), "Title=Свой\nName1=А\nName3=В\nName4=Г\n");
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
    fs::permissions(root.root(),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                        | fs::perms::others_read | fs::perms::others_exec);
    // A normal user on a machine where no administrator ever started the program.
    // Run in a child that drops root, so the check holds when the tests run as root.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(2);
        FileSettingsKey key(root.root());
        const bool silent = seedDefaults(key) == SettingsKey::Disposition::Failed
            && readExpertNames(key).empty() && !readTitle(key);
        ::_exit(silent ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(root.file()));
}

TEST(FileSettingsKey, FolderThatCannotBeMadeFailsSilently)
{
    // A file where the folder should be: no user, root included, can create the key.
    const SettingsRoot root;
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
    EXPECT_FALSE(fs::exists(root.file().parent_path()));
}

TEST(FileSettingsKey, SomethingElseInPlaceOfTheFileReadsAsAbsent)
{
    const SettingsRoot root;
    fs::create_directories(root.file()); // a folder
    FileSettingsKey key(root.root());
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
    fs::remove(root.file());

    fs::create_symlink(root.file(), root.file()); // a link loop
    EXPECT_TRUE(readExpertNames(key).empty());
    EXPECT_EQ(seedDefaults(key), SettingsKey::Disposition::OpenedExisting);
}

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
        created += WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    EXPECT_EQ(created, 1);
    EXPECT_EQ(root.contents(), seededFile());
}

} // namespace
