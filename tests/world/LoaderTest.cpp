// System and class files: bad lines are reported once and skipped; the
// default data loads cleanly and has what the scenarios need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/world/WorldTestSupport.h"

namespace simhost::test {
namespace {

// Feeds small system and vessel-class files to a World and checks what its loaders keep and what
// they report. Two parameterised suites share one pattern: a BadLine row is written as the third
// line of an otherwise good file, then the test expects one report naming that file and line, with
// the good lines loaded. The remaining tests cover missing files and the default data found under
// ConfigDir. Each test attaches its Problems sink before loading, because the checks read the
// reports from that list afterwards.
struct BadLine {
  const char* name;
  const char* line;
  const char* problem;  // part of the reported text
};

// Writes lines to a fresh file under the test's temporary folder.
std::string WriteFile(const std::string& name, const std::vector<std::string>& lines) {
  // The process id keeps test processes that run at the same time from overwriting each other's
  // files. Within one process, the next case reusing a name simply truncates the old file.
  const auto dir =
      std::filesystem::temp_directory_path() / ("world-loader-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream out(path);
  for (const auto& l : lines) out << l << "\n";
  return path;
}

class SystemBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(SystemBadLine, ReportedOnceRestLoads) {
  // The good lines after the bad one matter: Moonlet names Planet as its parent, so both must load
  // for the final checks to hold. The leading remark also counts as a line, which puts the bad one
  // at 3.
  const std::string path =
      WriteFile("bad.sys", {"# test system", "body Star mass=2e30 radius=700000", GetParam().line,
                            "body Planet parent=Star mass=6e24 radius=6400 a_au=1 e=0.1 i=1",
                            "body Moonlet parent=Planet mass=7e22 radius=1700 a=384400 M=30"});
  World w;
  Problems problems;
  w.SetProblemSink(problems.Sink());
  // A bad line does not fail the whole load; the result is still true, unlike for a file that
  // cannot be read.
  ASSERT_TRUE(w.LoadSystem(path));
  ASSERT_EQ(problems.list.size(), 1u);
  EXPECT_EQ(problems.list[0].file, path);
  EXPECT_EQ(problems.list[0].line, 3);
  EXPECT_NE(problems.list[0].problem.find(GetParam().problem), std::string::npos)
      << problems.list[0].problem;
  // Star, Planet and Moonlet make three; a fourth would mean the rejected line had still added a
  // body.
  ASSERT_EQ(w.BodyCount(), 3u);
  EXPECT_EQ(w.BodyAt(2)->Name(), "Moonlet");
  EXPECT_EQ(w.BodyAt(2)->Parent(), w.FindBody("Planet"));
}

// In the last row 1e999 exceeds the largest double, about 1.8e308, and must be reported just as a
// word like "lots" is. The row names become test name suffixes, so they must be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(
    Lines, SystemBadLine,
    ::testing::Values(
        BadLine{"UnknownKeyword", "planet X mass=1 radius=1", "unknown keyword 'planet'"},
        BadLine{"NotANumber", "body X parent=Star mass=lots radius=1 a=1", "'mass' is not"},
        BadLine{"UnknownParent", "body X parent=Nowhere mass=1 radius=1 a=1", "unknown parent"},
        BadLine{"Hyperbolic", "body X parent=Star mass=1 radius=1 a=1 e=1.2", "eccentricity"},
        BadLine{"UnknownField", "body X mass=1 radius=1 colour=red", "unknown field 'colour'"},
        BadLine{"NoSemiMajorAxis", "body X parent=Star mass=1 radius=1", "exactly one of a"},
        BadLine{"DuplicateName", "body Star mass=1 radius=1", "taken"},
        BadLine{"TwoNames", "body X Y mass=1 radius=1", "exactly one name"},
        BadLine{"Infinite", "body X mass=1e999 radius=1", "'mass' is not"}),
    [](const auto& info) { return std::string(info.param.name); });

class ClassBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ClassBadLine, ReportedOnceRestLoads) {
  const std::string path = WriteFile(
      "bad.vcl", {"class Tug empty_mass=1000 max_propellant=500 pmi=2,2,1", "# engines",
                  GetParam().line, "thruster pos=0,0,-2 dir=0,0,1 thrust=1000 isp=3000 groups=0",
                  "dock pos=0,0,2 dir=0,0,1 rot=0,1,0"});
  World w;
  Problems problems;
  w.SetProblemSink(problems.Sink());
  const auto cls = w.LoadClass(path);
  ASSERT_TRUE(cls);
  ASSERT_EQ(problems.list.size(), 1u);
  EXPECT_EQ(problems.list[0].file, path);
  EXPECT_EQ(problems.list[0].line, 3);
  EXPECT_NE(problems.list[0].problem.find(GetParam().problem), std::string::npos)
      << problems.list[0].problem;
  // Guards the SecondClass row: a rejected second class line must not replace Tug and its 1000
  // with Other and 1.
  EXPECT_EQ(cls->name, "Tug");
  EXPECT_EQ(cls->emptyMass, 1000);
  // A rejected thruster must leave no partly filled entry, so only the good one, in group 0,
  // remains.
  ASSERT_EQ(cls->thrusters.size(), 1u);
  EXPECT_EQ(cls->thrusters[0].groups, std::vector<int>{0});
  EXPECT_EQ(cls->docks.size(), 1u);
  EXPECT_TRUE(w.CreateVessel("tug", *cls));
}

// Groups run from 0 to 14, so in "groups=3,15" only 15 is at fault and the report must name it. In
// RotAlongDir, rot is twice dir: parallel despite the different length.
INSTANTIATE_TEST_SUITE_P(
    Lines, ClassBadLine,
    ::testing::Values(
        BadLine{"ZeroIsp", "thruster pos=0,0,0 dir=0,0,1 thrust=10 isp=0", "isp must be positive"},
        BadLine{"GroupOutOfRange", "thruster pos=0,0,0 dir=0,0,1 thrust=10 isp=1 groups=3,15",
                "group 15"},
        BadLine{"ShortVector", "thruster pos=1,2 dir=0,0,1 thrust=10 isp=1", "three numbers"},
        BadLine{"NoDirection", "thruster pos=0,0,0 dir=0,0,0 thrust=10 isp=1", "dir"},
        BadLine{"RotAlongDir", "dock pos=0,0,0 dir=0,0,1 rot=0,0,2", "rot not along it"},
        BadLine{"UnknownKeyword", "tank capacity=100", "unknown keyword 'tank'"},
        BadLine{"SecondClass", "class Other empty_mass=1 max_propellant=0 pmi=1,1,1",
                "second class line"},
        BadLine{"FieldGivenTwice", "dock pos=0,0,0 pos=1,1,1 dir=0,0,1 rot=0,1,0", "twice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Loaders, MissingFilesAreReported) {
  World w;
  Problems problems;
  w.SetProblemSink(problems.Sink());
  w.SetClassDirectory("/nonexistent");
  EXPECT_FALSE(w.LoadSystem("/nonexistent/none.sys"));
  // A bare name is looked up in the class directory with ".vcl" added, as the reported path below
  // shows.
  EXPECT_FALSE(w.LoadClass("Nothing"));
  ASSERT_EQ(problems.list.size(), 2u);
  EXPECT_EQ(problems.list[0].file, "/nonexistent/none.sys");
  EXPECT_EQ(problems.list[1].file, "/nonexistent/Nothing.vcl");
  // The problem concerns the whole file, so the formatted text carries no line number.
  EXPECT_EQ(FormatProblem(problems.list[1]),
            "/nonexistent/Nothing.vcl: cannot read the class file");
  EXPECT_EQ(w.BodyCount(), 0u);
}

TEST(DefaultData, SystemHasPlanetsAndMoonsInOrder) {
  World w;
  Problems problems;
  w.SetProblemSink(problems.Sink());
  ASSERT_TRUE(w.LoadSystem(ConfigDir() + "/Sol.sys"));
  EXPECT_TRUE(problems.list.empty());
  EXPECT_GE(w.BodyCount(), 20u);
  EXPECT_EQ(w.BodyAt(0)->Parent(), nullptr);
  EXPECT_EQ(w.BodyAt(0)->GlobalPos(), Vec3{});
  const std::pair<const char*, const char*> expected[] = {
      {"Mercury", "Sun"},    {"Venus", "Sun"},        {"Earth", "Sun"},
      {"Mars", "Sun"},       {"Jupiter", "Sun"},      {"Saturn", "Sun"},
      {"Uranus", "Sun"},     {"Neptune", "Sun"},      {"Moon", "Earth"},
      {"Phobos", "Mars"},    {"Deimos", "Mars"},      {"Io", "Jupiter"},
      {"Europa", "Jupiter"}, {"Ganymede", "Jupiter"}, {"Callisto", "Jupiter"},
      {"Titan", "Saturn"},   {"Rhea", "Saturn"},      {"Iapetus", "Saturn"},
      {"Dione", "Saturn"},   {"Tethys", "Saturn"},    {"Enceladus", "Saturn"},
      {"Mimas", "Saturn"}};
  for (const auto& [name, parent] : expected) {
    const Body* b = w.FindBody(name);
    ASSERT_TRUE(b) << name;
    ASSERT_TRUE(b->Parent()) << name;
    EXPECT_EQ(b->Parent()->Name(), parent);
    // Parents come before their children, so a pass in index order meets each parent first.
    EXPECT_LT(b->Parent()->Index(), b->Index()) << name;
    EXPECT_GT(b->Mass(), 0) << name;
    EXPECT_GT(b->Radius(), 0) << name;
  }
  // Moons of the gas giants orbit near their planet's equator, not the
  // ecliptic: Saturn's is tilted by about 28 degrees.
  EXPECT_NEAR(w.FindBody("Titan")->Orbit().i * 180 / M_PI, 28, 1.0);
}

TEST(DefaultData, VesselClasses) {
  World w;
  Problems problems;
  const auto ship = DefaultClass(w, problems, "Corvette");
  // Works by bare name because DefaultClass has already set the class directory and the sink on
  // this world.
  const auto pod = w.LoadClass("CargoPod");
  ASSERT_TRUE(ship && pod);
  EXPECT_TRUE(problems.list.empty());
  Vessel* s = w.CreateVessel("s", *ship);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->Group(0).size(), 2u);
  // The two main engines differ in isp, so burning either one alone gives a different exhaust
  // velocity.
  EXPECT_NE(s->Group(0)[0]->def.isp, s->Group(0)[1]->def.isp);
  // Groups 3 to 8 are the attitude groups, each a pair of thrusters that turns the ship.
  for (int g = 3; g <= 8; ++g) EXPECT_EQ(s->Group(g).size(), 2u) << g;
  EXPECT_EQ(s->DockCount(), 2u);
  EXPECT_EQ(s->AttachmentCount(false), 1u);
  // A new vessel starts with a full tank.
  EXPECT_EQ(s->Propellant(), s->MaxPropellant());
  EXPECT_EQ(pod->docks.size(), 1u);
  EXPECT_EQ(pod->parentAttachments.size(), 1u);
}

}  // namespace
}  // namespace simhost::test
