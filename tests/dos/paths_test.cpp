#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos/files.h"
#include "platform/rt/config.h"

#include "fixture.h"

namespace gesterr::dos::testing {
namespace {

class Paths : public TempDrive {
protected:
    void SetUp() override {
        TempDrive::SetUp();
        make_file("Data/Exemple.DBF");
        make_file("readme.txt");
        make_file("longhostname.text");
        make_file("R\xC3\xA9sum\xC3\xA9.txt");  // "Résumé.txt" in UTF-8
    }
};

TEST_F(Paths, MapsDosPathsToHostFiles) {
    struct Case {
        const char* dos;
        const char* host;  // below the mapped folder; "" for an error
        int error;
    };
    const Case cases[] = {
        {"T:\\Data\\Exemple.DBF", "Data/Exemple.DBF", 0},
        {"T:\\DATA\\EXEMPLE.DBF", "Data/Exemple.DBF", 0},         // letter case aside
        {"t:/data/exemple.dbf", "Data/Exemple.DBF", 0},           // either separator
        {"DATA\\EXEMPLE.DBF", "Data/Exemple.DBF", 0},             // current directory
        {"\\Data\\\\Exemple.DBF", "Data/Exemple.DBF", 0},         // doubled separator
        {"T:\\DATA\\.\\..\\README.TXT", "readme.txt", 0},         // "." and ".."
        {"T:\\NEW.TXT", "NEW.TXT", 0},                            // need not exist
        {"T:\\VERYLONGNAME.TEXT", "VERYLONG.TEX", 0},             // cut to 8.3 as DOS does
        {"T:\\LONGHOSTNAME.TEXT", "longhostname.text", 0},        // host names stay reachable
        {"T:\\R\x82SUM\x82.TXT", "R\xC3\xA9sum\xC3\xA9.txt", 0},  // code page 437 "é"
        {"T:\\R\x90SUM\x90.TXT", "R\xC3\xA9sum\xC3\xA9.txt", 0},  // its upper case "É"
        {"T:\\..\\README.TXT", "", 3},                            // above the root
        {"T:\\DATA\\..\\..\\X", "", 3},
        {"T:\\NOSUCH\\X.TXT", "", 3},                             // missing folder
        {"T:\\README.TXT\\X", "", 3},                             // a file as folder
        {"T:\\A+B.TXT", "", 3},                                   // forbidden characters
        {"T:\\A<B", "", 3},
        {"T:\\A|B", "", 3},
        {"T:\\A\x01.TXT", "", 3},
        {"T:\\A.B.C", "", 3},
        {"T:\\.HIDDEN", "", 3},
        {"T:\\...", "", 3},
        {"T:\\DATA\\*.DBF", "", 3},                               // no pattern in a path
        {"T:\\AAAAAAAAAA\\BBBBBBBBBB\\CCCCCCCCCC\\DDDDDDDDDD\\EEEEEEEEEE\\FFFFFFFFFF\\G.TXT", "", 3},
        {"Q:\\X.TXT", "", 15},                                    // unmapped drive
        {"", "", 3},
    };
    for (const auto& c : cases) {
        int error = -1;
        std::string got = host_path(c.dos, &error);
        EXPECT_EQ(error, c.error) << c.dos;
        EXPECT_EQ(got, c.error ? "" : host(c.host)) << c.dos;
    }
    // A NUL byte would cut the host path short, onto another file.
    int error = 0;
    EXPECT_EQ(host_path(std::string("T:\\readme.txt\0.x", 16), &error), "");
    EXPECT_EQ(error, 3);
}

// Deep paths: the names as written, folded, cut to 8.3, through ".." and
// links, found the same way at every depth, and a folder missing anywhere.
TEST_F(Paths, DeepPathsResolveAtEveryLevel) {
    make_file("Un/Deux/Trois/Quatre/Table.DBF");
    make_file("Un/Deux/Trois/Quatre/t.dbf");
    make_file("Un/Deux/Trois/Quatre/T.DBF");
    make_file("Un/Deux/Trois/Quatre/LONGNAME.DBF");
    make_file("Un/Deux/Trois/Quatre/fichier");
    make_file("Longfoldername/Encorelongue/Troisiemelongue/Quatriemelongue/Cinquieme/Fin.txt");
    ASSERT_EQ(symlink("Un/Deux", host("Lien").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", host("Un/Deux/Trois/Quatre/DANGLING").c_str()), 0);
    struct Case {
        const char* dos;
        const char* host;  // below the mapped folder; "" for an error
        int error;
    };
    const Case cases[] = {
        {"T:\\Un\\Deux\\Trois\\Quatre\\Table.DBF", "Un/Deux/Trois/Quatre/Table.DBF", 0},  // as written
        {"T:\\UN\\DEUX\\TROIS\\QUATRE\\TABLE.DBF", "Un/Deux/Trois/Quatre/Table.DBF", 0},  // folded at each level
        {"T:\\Un\\DEUX\\Trois\\quatre\\Table.DBF", "Un/Deux/Trois/Quatre/Table.DBF", 0},  // folded at some
        {"T:\\Un\\Deux\\Trois\\Quatre\\t.dbf", "Un/Deux/Trois/Quatre/t.dbf", 0},          // as written first
        {"T:\\Un\\Deux\\Trois\\Quatre\\T.DBF", "Un/Deux/Trois/Quatre/T.DBF", 0},
        {"T:\\Un\\Deux\\Trois\\Quatre\\T.dbf", "Un/Deux/Trois/Quatre/T.DBF", 0},          // else first in byte order
        {"T:\\Un\\Deux\\Trois\\Quatre\\LONGNAMEX.DBF", "Un/Deux/Trois/Quatre/LONGNAME.DBF", 0},  // 8.3 form
        {"T:\\Un\\Deux\\Trois\\Quatre\\NOUVELLE.DBF", "Un/Deux/Trois/Quatre/NOUVELLE.DBF", 0},   // need not exist
        {"T:\\Un\\Deux\\Trois\\Quatre\\DANGLING", "Un/Deux/Trois/Quatre/DANGLING", 0},   // a link to nothing
        {"T:\\LIEN\\Trois\\Quatre\\Table.DBF", "Lien/Trois/Quatre/Table.DBF", 0},        // through a link
        {"T:\\Un\\Deux\\..\\Deux\\Trois\\Quatre\\Table.DBF", "Un/Deux/Trois/Quatre/Table.DBF", 0},
        {"T:\\Un\\Deux\\.\\Trois\\Quatre\\Table.DBF", "Un/Deux/Trois/Quatre/Table.DBF", 0},
        {"T:\\Longfoldername\\Encorelongue\\Troisiemelongue\\Quatriemelongue\\Cinquieme\\Fin.txt",
         "Longfoldername/Encorelongue/Troisiemelongue/Quatriemelongue/Cinquieme/Fin.txt", 0},
        {"T:\\LONGFOLDERNAME\\ENCORELONGUE\\TROISIEMELONGUE\\QUATRIEMELONGUE\\CINQUIEME\\FIN.TXT",
         "Longfoldername/Encorelongue/Troisiemelongue/Quatriemelongue/Cinquieme/Fin.txt", 0},
        {"T:\\Un\\Deux\\Trois\\Quatre\\NUL", "", 0},                      // the null device, folder there
        {"T:\\Un\\Deux\\Trois\\Manque\\NUL", "", 3},
        {"T:\\Un\\Deux\\Trois\\Manque\\Table.DBF", "", 3},               // missing at the last level
        {"T:\\Manque\\Deux\\Trois\\Quatre\\Table.DBF", "", 3},           // missing at the first
        {"T:\\Un\\Manque\\..\\Deux\\Trois\\Quatre\\Table.DBF", "", 3},   // ".." does not skip a missing folder
        {"T:\\Un\\Deux\\Trois\\Quatre\\fichier\\Table.DBF", "", 3},      // a file as folder
        {"T:\\Un\\Deux\\Trois\\Quatre\\Table.DBF\\X", "", 3},
    };
    for (const auto& c : cases) {
        int error = -1;
        std::string got = host_path(c.dos, &error);
        EXPECT_EQ(error, c.error) << c.dos;
        std::string want = c.error ? "" : *c.host ? host(c.host) : "/dev/null";
        EXPECT_EQ(got, want) << c.dos;
    }
}

TEST_F(Paths, NulIsTheNullDeviceInEveryExistingFolder) {
    for (const char* path : {"\\NUL", "T:\\DATA\\NUL", "nul.txt", "C:\\NUL"}) {
        int error = -1;
        EXPECT_EQ(host_path(path, &error), "/dev/null") << path;
        EXPECT_EQ(error, 0) << path;
    }
    int error = 0;
    EXPECT_EQ(host_path("T:\\NOSUCH\\NUL", &error), "");
    EXPECT_EQ(error, 3);
}

TEST_F(Paths, DosFormKeepsTheHostsLetterCaseAndRoundTrips) {
    EXPECT_EQ(dos_path(host("Data/Exemple.DBF")), "T:\\Data\\Exemple.DBF");
    EXPECT_EQ(dos_path(root_), "T:\\");
    EXPECT_EQ(dos_path(root_ + "/Data/../readme.txt"), "T:\\readme.txt");
    EXPECT_EQ(dos_path("/etc/hosts"), "C:\\etc\\hosts");
    for (const char* p : {"T:\\Data\\Exemple.DBF", "T:\\readme.txt", "C:\\etc\\hosts"})
        EXPECT_EQ(dos_path(host_path(p)), p);
    ASSERT_TRUE(unmap_drive('C'));
    EXPECT_EQ(dos_path("/etc/hosts"), "");
}

TEST_F(Paths, RelativeHostPathsStartAtTheHostsCurrentDirectory) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string expected = std::string("C:") + cwd + "\\x.txt";
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(dos_path("x.txt"), expected);
}

TEST_F(Paths, EachDriveKeepsItsOwnCurrentDirectory) {
    make_folder("other");
    ASSERT_TRUE(map_drive('U', host("other")));
    EXPECT_EQ(change_directory("T:\\DATA"), 0);
    EXPECT_EQ(CURDIR(), "Data");
    EXPECT_EQ(CURDIR("T:"), "Data");
    EXPECT_EQ(CURDIR("U"), "");
    EXPECT_EQ(host_path("EXEMPLE.DBF"), host("Data/Exemple.DBF"));
    EXPECT_EQ(host_path("T:EXEMPLE.DBF"), host("Data/Exemple.DBF"));
    EXPECT_EQ(host_path("U:X.TXT"), host("other/X.TXT"));
    EXPECT_EQ(change_directory(".."), 0);
    EXPECT_EQ(CURDIR(), "");
    EXPECT_EQ(change_directory("T:\\NOSUCH"), 3);
    EXPECT_EQ(change_directory("T:\\README.TXT"), 3);
    EXPECT_EQ(change_directory("Q:\\"), 15);
    EXPECT_EQ(CURDIR("Q"), "");
    EXPECT_FALSE(unmap_drive('T'));  // the current drive stays
    EXPECT_TRUE(unmap_drive('U'));
    EXPECT_FALSE(map_drive('1', "/"));
}

TEST_F(Paths, DefaultsFollowTheHost) {
    reset_for_test();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string expected = cwd + 1;
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(current_drive(), 'C');
    EXPECT_EQ(drive_folder('C'), "/");
    EXPECT_EQ(current_directory('C'), expected);
    EXPECT_FALSE(drive_mapped('D'));
}

// Goes back to the test's current folder when the test ends, however it ends.
struct CurrentFolderKept {
    const std::string saved = std::filesystem::current_path();
    ~CurrentFolderKept() { EXPECT_EQ(chdir(saved.c_str()), 0); }
};

// A current folder longer than any fixed buffer, or than the host's path
// limit, is still the current directory of the drive that holds it: a
// relative name is found there, never at the drive's root, and its file is
// opened, listed and searched for like any other. One that was removed stops
// the start.
TEST_F(Paths, TheHostsCurrentFolderIsReadWhateverItsLength) {
    CurrentFolderKept kept;
    make_file("EXEMPLE.DBF");  // where a current folder taken for the root would lead
    ASSERT_EQ(chdir(root_.c_str()), 0);
    const std::string part(200, 'd');
    constexpr int kDepth = 25;  // 5,025 bytes below the drive's folder
    std::string dos_form;
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
        ASSERT_EQ(chdir(part.c_str()), 0);
        dos_form += (i ? "\\" : "") + part;
    }
    std::ofstream("EXEMPLE.DBF") << "";
    start_drives({{'C', "/"}, {'T', root_}}, 'T');
    EXPECT_EQ(current_directory('T'), dos_form);
    int error = 0;
    const std::string deep = host_path("EXEMPLE.DBF", &error);
    EXPECT_EQ(error, 0);
    EXPECT_GT(deep.size(), 5025u);
    EXPECT_EQ(deep, std::filesystem::current_path().string() + "/EXEMPLE.DBF");
    EXPECT_EQ(dos_path("EXEMPLE.DBF"), "T:\\" + dos_form + "\\EXEMPLE.DBF");
    EXPECT_TRUE(FILE("EXEMPLE.DBF"));
    EXPECT_TRUE(FILE("*.DBF"));
    const Value listed = DIRECTORY("*.DBF");
    ASSERT_TRUE(listed.is_array());
    EXPECT_EQ(listed.array_ref()->size(), 1u);
    const int handle = FOPEN("EXEMPLE.DBF", 2);
    EXPECT_NE(handle, -1) << FERROR();
    EXPECT_EQ(FWRITE(handle, "found"), 5);
    EXPECT_TRUE(FCLOSE(handle));
    EXPECT_EQ(std::filesystem::file_size("EXEMPLE.DBF"), 5u);
    EXPECT_EQ(std::filesystem::file_size(root_ + "/EXEMPLE.DBF"), 0u);

    ASSERT_EQ(unlink("EXEMPLE.DBF"), 0);
    ASSERT_EQ(rmdir(("../" + part).c_str()), 0);
    try {
        start_drives({{'C', "/"}, {'T', root_}}, 'T');
        ADD_FAILURE() << "a removed current folder was accepted";
    } catch (const StartupError& e) {
        EXPECT_EQ(e.message, std::string("cannot read the current folder: ") + std::strerror(ENOENT));
    }
    EXPECT_EQ(current_directory('T'), dos_form);  // the drives stay as they were

    // Paths this long are out of the file system's reach: back out one level at a time.
    ASSERT_EQ(chdir(".."), 0);
    for (int i = 1; i < kDepth; ++i) {
        ASSERT_EQ(chdir(".."), 0);
        ASSERT_EQ(rmdir(part.c_str()), 0);
    }
}

TEST_F(Paths, StartingDrivesPlacesTheCurrentDirectoryInsideItsDrive) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(host("Data").c_str()), 0);
    start_drives({{'C', "/"}, {'T', root_ + "/"}}, 't');
    EXPECT_EQ(chdir(cwd), 0);
    EXPECT_EQ(current_drive(), 'T');
    EXPECT_EQ(current_directory('T'), "Data");
    start_drives({{'D', root_}}, 'Z');  // an unmapped current drive falls back to C:
    EXPECT_EQ(current_drive(), 'C');
}

}  // namespace
}  // namespace gesterr::dos::testing
