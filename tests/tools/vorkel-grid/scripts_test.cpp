// The scripts around the inspector: scripts/make-fabric writes only fabrics
// the tool accepts and refuses anything else with a usage line, and
// scripts/demo reads the user's paths from where it was started.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vorkel::test;

const std::string make_fabric = source_dir + "/scripts/make-fabric";

outcome fabric(const std::vector<std::string>& args, const setup& how = setup().in("/"))
{
    return run(make_fabric, args, how);
}

TEST(MakeFabric, RefusesBadArgumentsWithAUsageLine)
{
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"nothing", {}, "required: W, H"},
        {"a word", {"x", "3"}, "argument W: 'x' is not a whole number"},
        {"a fraction", {"10.5", "10"}, "argument W: '10.5' is not a whole number"},
        {"a period of 0", {"10", "10", "0"}, "argument P: 0 is outside 2.."},
        {"a period of 1: the memory column on the DSP column", {"10", "10", "1"}, "argument P: 1 is outside 2.."},
        {"too narrow for the pads on the ring", {"4", "10"}, "argument W: 4 is outside 5.."},
        {"too low", {"10", "1"}, "argument H: 1 is outside 5.."},
        {"negative", {"-3", "10"}, "argument W: -3 is outside 5.."},
        {"past 32 bits", {"2147483648", "5"}, "argument W: 2147483648 is outside 5..2147483647"},
        {"one too many", {"10", "10", "3", "4"}, "unrecognized arguments: 4"},
    };
    for (const auto& c : cases) {
        const outcome r = fabric(c.args);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err.rfind("usage: make-fabric [-h] W H [P]\n", 0), 0u) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << c.what << "\n" << r.err;
    }
    const outcome help = fabric({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: make-fabric [-h] W H [P]\n", 0), 0u) << help.out;
}

// Every fabric it writes builds and checks cleanly, as it is and with every
// coordinate its own line: the smallest ones, the narrowest periods, a
// period past the width, the default period. (Banded rows and merged first
// columns put neighbouring tiles together, and so clash, by design.)
TEST(MakeFabric, WritesOnlyFabricsTheToolAccepts)
{
    const std::string dir = scratch();
    const std::vector<std::vector<std::string>> sizes = {
        {"5", "5"},       {"5", "5", "2"},  {"6", "5", "2"},   {"5", "6", "3"},  {"7", "9", "2"},
        {"12", "8", "3"}, {"13", "7", "4"}, {"41", "12", "5"}, {"9", "9", "50"}, {"400", "300"},
    };
    for (const auto& args : sizes) {
        std::string what;
        for (const std::string& a : args)
            what += a + " ";
        const outcome made = fabric(args);
        ASSERT_EQ(made.status, 0) << what << made.err;
        spill(dir + "/fabric.json", made.out);
        for (const std::vector<std::string>& flags :
             {std::vector<std::string>{}, std::vector<std::string>{"--keep-empty-lines"}}) {
            std::vector<std::string> command{"fabric.json", "--check"};
            command.insert(command.end(), flags.begin(), flags.end());
            const outcome r = grid(command, setup().in(dir));
            EXPECT_EQ(r.status, 0) << what << (flags.empty() ? "" : flags[0]) << "\n" << r.err << r.out;
        }
    }
}

// A write that fails is told in one line; nothing is half written to a
// pipe or a file that the tool could later take for a whole fabric.
TEST(MakeFabric, AFailedWriteIsToldPlainly)
{
    const outcome full = fabric({"2000", "2000"}, setup().in("/").output(stdout_to::dev_full));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "make-fabric: cannot write the architecture: No space left on device\n");
}

// scripts/demo started from another folder, with a stand-in for CMake that
// "builds" by linking the tool already built: the user's relative paths are
// read, and written, where the user is.
TEST(Demo, ReadsAndWritesWhereTheUserIs)
{
    const std::string dir = scratch();
    const std::string bin = dir + "/bin", user = dir + "/user";
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(user.c_str(), 0755), 0);
    spill(bin + "/cmake", "#!/bin/sh\n"
                          "# --build FOLDER ...: the tool appears in FOLDER; anything else does nothing.\n"
                          "[ \"$1\" = --build ] || exit 0\n"
                          "mkdir -p \"$2/tools/vorkel-grid\" && ln -sf '" +
                              tool + "' \"$2/tools/vorkel-grid/vorkel-grid\"\n");
    // Every package the script asks for is there: nothing is installed.
    spill(bin + "/dpkg-query", "#!/bin/sh\nprintf 'install ok installed'\n");
    ASSERT_EQ(::chmod((bin + "/cmake").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((bin + "/dpkg-query").c_str(), 0755), 0);
    spill(user + "/mine.json", slurp(source_dir + "/tests/tools/vorkel-grid/tiny.json"));
    const char* path = std::getenv("PATH");
    const setup how = setup()
                          .in(user)
                          .with("PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"))
                          .with("VORKEL_DEMO_BUILD", "build")
                          .with("VORKEL_JOBS", "1");

    const outcome r =
        run("/bin/bash", {source_dir + "/scripts/demo", "mine.json", "--svg", "mine.svg", "-o", "mine.txt"}, how);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_TRUE(exists(user + "/build/tools/vorkel-grid/vorkel-grid")) << "the build folder, read from here";
    EXPECT_NE(slurp(user + "/mine.txt").find("architecture: mine.json,"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(slurp(user + "/mine.svg").rfind("<?xml", 0), 0u);
    EXPECT_FALSE(exists(source_dir + "/mine.svg"));
    EXPECT_FALSE(exists(source_dir + "/mine.txt"));

    // Without arguments: the bundled example, its outputs in the build folder.
    const outcome example = run("/bin/bash", {source_dir + "/scripts/demo"}, how);
    EXPECT_EQ(example.status, 0) << example.err;
    EXPECT_NE(example.out.find("site type"), std::string::npos) << example.out;
    EXPECT_TRUE(exists(user + "/build/fabric.svg"));
    EXPECT_TRUE(exists(user + "/build/fabric.html"));
}

} // namespace
