// End to end on the default scenario: simhost runs the built module, a TCP
// client asks for the body tree ("01") and the vessel ("02"), and the
// answers are checked against the system and class files the host read.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <optional>
#include <rapidxml/rapidxml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/LinkClient.h"
#include "testkit/SimProcess.h"

namespace {

using namespace std::chrono_literals;
using burnwise::test::LinkClient;
using burnwise::test::ReadLines;
using burnwise::test::SimProcess;

constexpr double kDeg = 3.141592653589793 / 180.0;
constexpr double kAu = 1.495978707e11;  // m, the unit of a_au in system files

// The "key=value" words of one line of a host data file; first gets the
// word after the keyword (a body's or class's name).
std::map<std::string, std::string> Fields(const std::string& line, std::string* first = nullptr) {
  std::map<std::string, std::string> fields;
  std::istringstream in(line);
  std::string word;
  in >> word;  // keyword
  for (int n = 0; in >> word; ++n) {
    if (n == 0 && first != nullptr) *first = word;
    const auto eq = word.find('=');
    if (eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

double Number(const std::map<std::string, std::string>& f, const char* key, double fallback = 0) {
  const auto it = f.find(key);
  return it == f.end() ? fallback : std::stod(it->second);
}

struct FileBody {
  std::string name, parent;
  double a = 0, e = 0, i = 0;  // m, -, rad against the ecliptic
  bool hasMoons = false;
};

// The bodies of a system file in their order, with a, e and the
// inclination against the ecliptic (turned out of the reference plane the
// file gives a moon: plane_i, plane_node on the ecliptic, node in that plane).
std::vector<FileBody> ReadSystem(const std::filesystem::path& file) {
  std::vector<FileBody> bodies;
  for (const std::string& line : ReadLines(file)) {
    if (line.rfind("body ", 0) != 0) continue;
    FileBody b;
    const auto f = Fields(line, &b.name);
    if (f.count("parent")) b.parent = f.at("parent");
    b.a = f.count("a_au") ? Number(f, "a_au") * kAu : Number(f, "a") * 1e3;
    b.e = Number(f, "e");
    const double i = Number(f, "i") * kDeg;
    const double node = Number(f, "node") * kDeg;
    const double planeI = Number(f, "plane_i") * kDeg;
    b.i =
        std::acos(std::cos(planeI) * std::cos(i) - std::sin(planeI) * std::sin(i) * std::cos(node));
    bodies.push_back(b);
  }
  for (const FileBody& b : bodies) {
    for (FileBody& p : bodies) p.hasMoons = p.hasMoons || p.name == b.parent;
  }
  return bodies;
}

using Node = rapidxml::xml_node<char>;

std::string Text(const Node* parent, const char* name) {
  const Node* n = parent->first_node(name);
  return n == nullptr ? std::string("<missing>") : std::string(n->value(), n->value_size());
}

double Value(const Node* parent, const char* name) { return std::stod(Text(parent, name)); }

struct TreeBody {
  int id = -1;
  std::string parent;
  double a = 0, e = 0, i = 0;
};

void Collect(const Node* body, const std::string& parent,
             std::multimap<std::string, TreeBody>& out) {
  TreeBody t;
  t.id = std::stoi(Text(body, "id"));
  t.parent = parent;
  const Node* orbit = body->first_node("orbit");
  if (orbit != nullptr) {
    t.a = Value(orbit, "a");
    t.e = Value(orbit, "e");
    t.i = Value(orbit, "i");
  }
  const std::string name = Text(body, "name");
  out.emplace(name, t);
  if (const Node* children = body->first_node("children")) {
    for (const Node* c = children->first_node("CelBodyData"); c;
         c = c->next_sibling("CelBodyData")) {
      Collect(c, name, out);
    }
  }
}

class ExportE2ETest : public ::testing::Test {
 protected:
  ExportE2ETest()
      : port_(burnwise::test::FreeTcpPort()),
        sim_(SimProcess::Options{{"--fast", "--modules", "Burnwise"},
                                 {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port_)}},
                                 {},
                                 true}) {}

  // Sends a request and steps the simulation until its answer is back (the
  // module answers in a post-step), within a bound.
  std::optional<std::string> Ask(const std::string& code) {
    if (!client_.IsOpen() && !client_.Open(port_)) {
      ADD_FAILURE() << client_.LastError();
      return std::nullopt;
    }
    auto answer = std::async(std::launch::async, [&] { return client_.Request(code, 20s); });
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (answer.wait_for(5ms) != std::future_status::ready &&
           std::chrono::steady_clock::now() < end) {
      sim_.Send("step 1");
    }
    return answer.get();
  }

  // Asks, checks the answer's code and parses its document; the root
  // element of that name, or nullptr after a recorded failure.
  const Node* AskDocument(const std::string& code, const char* rootName) {
    const auto answer = Ask(code);
    if (!answer.has_value()) {
      ADD_FAILURE() << code << ": no answer: " << client_.LastError();
      return nullptr;
    }
    EXPECT_EQ(code, answer->substr(0, 2));
    text_.assign(answer->begin() + 2, answer->end());
    text_.push_back('\0');
    doc_.parse<0>(text_.data());
    const Node* root = doc_.first_node(rootName);
    if (root == nullptr) ADD_FAILURE() << code << ": no " << rootName << " in " << *answer;
    return root;
  }

  int port_;
  SimProcess sim_;
  LinkClient client_;
  std::vector<char> text_;
  rapidxml::xml_document<char> doc_;
};

TEST_F(ExportE2ETest, BodyTreeListsEveryBodyOnceWithTheOrbitsOfTheSystemFile) {
  const std::vector<FileBody> system = ReadSystem(sim_.Root() / "Config" / "Sol.sys");
  ASSERT_GT(system.size(), 1u);
  const Node* root = AskDocument("01", "CelBodyData");
  ASSERT_NE(nullptr, root);
  std::multimap<std::string, TreeBody> tree;
  Collect(root, "", tree);

  ASSERT_EQ(system.size(), tree.size());
  std::set<int> ids;
  for (std::size_t index = 0; index < system.size(); ++index) {
    const FileBody& f = system[index];
    SCOPED_TRACE(f.name);
    ASSERT_EQ(1u, tree.count(f.name));
    const TreeBody& t = tree.find(f.name)->second;
    EXPECT_EQ(static_cast<int>(index), t.id);
    ids.insert(t.id);
    // The spheres of influence give the system file's own hierarchy.
    EXPECT_EQ(f.parent, t.parent);
    if (f.parent.empty() || f.hasMoons) continue;  // barycentre orbits differ by design
    EXPECT_NEAR(f.a, t.a, 1e-9 * f.a);
    // A moon's state is the difference of two global positions some 1e4
    // times its orbit's size, which leaves about 1e-12 of e: for nearly
    // circular orbits the bound is 1e-11 absolute.
    EXPECT_NEAR(f.e, t.e, 1e-9 * std::fmax(f.e, 1e-2));
    EXPECT_NEAR(f.i, t.i, 1e-9 * f.i);
  }
  EXPECT_EQ(system.size(), ids.size());
  EXPECT_EQ(0, sim_.Stop());
}

// Empty mass and main-engine figures of a class file.
struct ClassFigures {
  double emptyMass = 0, mainThrust = 0, mainFlow = 0;  // flow per unit level, kg/s
};

ClassFigures ReadClass(const std::filesystem::path& file) {
  ClassFigures c;
  for (const std::string& line : ReadLines(file)) {
    if (line.rfind("class ", 0) == 0) c.emptyMass = Number(Fields(line), "empty_mass");
    if (line.rfind("thruster ", 0) != 0) continue;
    const auto f = Fields(line);
    if (!f.count("groups") || f.at("groups") != "0") continue;
    c.mainThrust += Number(f, "thrust");
    c.mainFlow += Number(f, "thrust") / Number(f, "isp");
  }
  return c;
}

TEST_F(ExportE2ETest, VesselRequestDescribesTheFocusVessel) {
  // The default scenario: Explorer (a Corvette with 10000 kg of propellant)
  // in focus near the Earth, with an empty CargoPod docked.
  const auto classes = sim_.Root() / "Config" / "Vessels";
  const ClassFigures corvette = ReadClass(classes / "Corvette.vcl");
  const ClassFigures pod = ReadClass(classes / "CargoPod.vcl");
  ASSERT_GT(corvette.emptyMass, 0);

  const Node* v = AskDocument("02", "VesselData");
  ASSERT_NE(nullptr, v);

  EXPECT_EQ("Explorer", Text(v, "name"));
  EXPECT_EQ(corvette.emptyMass + pod.emptyMass, Value(v, "emptyMass"));
  EXPECT_EQ(10000, Value(v, "fuelMass"));
  // Two engines of 3500 and 3000 m/s burning together.
  EXPECT_DOUBLE_EQ(corvette.mainThrust / corvette.mainFlow, Value(v, "mainEngineISP"));
  EXPECT_EQ(corvette.mainThrust, Value(v, "mainEngineThrust"));
  EXPECT_EQ("3", Text(v, "celBodyId"));  // the Earth in the file's order
  const Node* p = v->first_node("initialPosition");
  ASSERT_NE(nullptr, p);
  const double r = std::hypot(Value(p, "x"), Value(p, "y"), Value(p, "z"));
  EXPECT_NEAR(6671000, r, 1000);
  // Started at MJD 55000; only a few steps have run.
  EXPECT_GE(Value(v, "epoch"), 55000.0 * 86400.0);
  EXPECT_LT(Value(v, "epoch"), 55000.0 * 86400.0 + 3600.0);

  // The request bound Explorer as the controlled vessel: a later change of
  // focus does not move that binding, so the save still names Explorer.
  const auto saved = sim_.Root() / "after-request.scn";
  ASSERT_TRUE(sim_.Send("focus Cargo"));
  ASSERT_TRUE(sim_.Send("save " + saved.string()));
  ASSERT_TRUE(sim_.WaitForOutput("^saved: "));
  bool named = false;
  for (const std::string& line : ReadLines(saved)) {
    // The module's line, not the host's "BEGIN_VESSEL Explorer".
    const auto start = line.find_first_not_of(" \t");
    named = named || (start != std::string::npos && line.substr(start) == "VESSEL Explorer");
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(0, sim_.Stop());
}

}  // namespace
